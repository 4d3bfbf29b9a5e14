#pragma once
// Typed window-state fields. Each field is the one home of its value: a control that shows the
// field reads it and writes user edits back through it, and subscribes to be told of changes.
// Every accessor is safe from any thread; a reader sees the old or the new value whole.
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace korvana {

// Change listeners run on the thread that made the change, after the value is stored.
class Observable {
public:
    using Listener = std::function<void()>;
    // Returns an id for unsubscribe.
    int subscribe(Listener listener);
    void unsubscribe(int id);

protected:
    void notify() const;
    // Applies change under lock, then tells the listeners (outside the lock).
    template <class Change>
    void update(std::mutex& mutex, Change&& change) {
        {
            std::lock_guard lock(mutex);
            change();
        }
        notify();
    }

private:
    mutable std::mutex listenersMutex_;
    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 1;
};

class TextField : public Observable {
public:
    explicit TextField(std::string initial = {}) : value_(std::move(initial)) {}
    std::string get() const;
    void set(std::string value);

private:
    mutable std::mutex mutex_;
    std::string value_;
};

class Flag : public Observable {
public:
    explicit Flag(bool initial = false) : ticked_(initial) {}
    bool ticked() const;
    void setTicked(bool ticked);

private:
    mutable std::mutex mutex_;
    bool ticked_;
};

class ProgressValue : public Observable {
public:
    ProgressValue(long long minimum, long long maximum) : minimum_(minimum), maximum_(maximum) {}
    long long value() const;
    long long minimum() const { return minimum_; }
    long long maximum() const { return maximum_; }
    bool visible() const;
    void setValue(long long value);  // clamped to the range
    void show();
    void hide();

private:
    mutable std::mutex mutex_;
    const long long minimum_;
    const long long maximum_;
    long long value_ = 0;
    bool visible_ = false;
};

// A control whose click the window handles: only its visibility and caption are state.
class VisibleCommand : public Observable {
public:
    explicit VisibleCommand(std::string caption = {}) : caption_(std::move(caption)) {}
    bool visible() const;
    std::string caption() const;
    void show();
    void hide();
    void setCaption(std::string caption);

private:
    mutable std::mutex mutex_;
    bool visible_ = false;
    std::string caption_;
};

// A list of texts with a current index (-1: nothing selected).
class OptionList : public Observable {
public:
    explicit OptionList(std::vector<std::string> items = {}) : items_(std::move(items)) {}
    std::vector<std::string> items() const;
    int count() const;
    std::string itemText(int index) const;  // empty when out of range
    int currentIndex() const;
    std::string currentText() const;  // empty when nothing is selected
    // Past the last item selects the last; below -1 selects nothing.
    void setCurrentIndex(int index);
    void insertTop(std::string item);
    // Selects the first item that begins with prefix (ASCII letters compared without case);
    // no match leaves nothing selected. Returns whether an item was selected.
    bool selectByPrefix(std::string_view prefix);

private:
    mutable std::mutex mutex_;
    std::vector<std::string> items_;
    int current_ = -1;
};

}  // namespace korvana
