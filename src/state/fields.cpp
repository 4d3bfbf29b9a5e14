/*
 * Keeps values that several threads read and write, and tells subscribers when they change.
 * Setters store under the field's own mutex and run the listeners after releasing it, so a
 * listener can call the getters of the same field. Listeners receive no value: they read the field
 * back, and by then another thread may have changed it again.
 */
#include "state/fields.h"

#include <algorithm>

#include "platform/text/text.h"

namespace korvana {

// Ids start at 1 and the stored id is the returned one, because nextId_ moves on only in the
// return. The listener is not called here, so a subscriber reads the starting value itself.
int Observable::subscribe(Listener listener) {
    std::lock_guard lock(listenersMutex_);
    listeners_.emplace_back(nextId_, std::move(listener));
    return nextId_++;
}

// A notify under way on another thread may still call the removed listener from its copy, so
// listeners must cope with a late call.
void Observable::unsubscribe(int id) {
    std::lock_guard lock(listenersMutex_);
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

// Works on a copy so that a listener may subscribe or unsubscribe without locking listenersMutex_
// twice or upsetting the loop.
void Observable::notify() const {
    std::vector<Listener> copy;
    {
        std::lock_guard lock(listenersMutex_);
        for (const auto& entry : listeners_) copy.push_back(entry.second);
    }
    for (const auto& listener : copy) listener();
}

std::string TextField::get() const {
    std::lock_guard lock(mutex_);
    return value_;
}

void TextField::set(std::string value) {
    update(mutex_, [&] { value_ = std::move(value); });
}

bool Flag::ticked() const {
    std::lock_guard lock(mutex_);
    return ticked_;
}

void Flag::setTicked(bool ticked) {
    update(mutex_, [&] { ticked_ = ticked; });
}

long long ProgressValue::value() const {
    std::lock_guard lock(mutex_);
    return value_;
}

bool ProgressValue::visible() const {
    std::lock_guard lock(mutex_);
    return visible_;
}

void ProgressValue::setValue(long long value) {
    // With a range of 0 to 1000000, 1200000 is stored as 1000000 and -5 as 0. Listeners run even
    // when the stored value stays the same.
    update(mutex_, [&] { value_ = std::clamp(value, minimum_, maximum_); });
}

void ProgressValue::show() {
    update(mutex_, [&] { visible_ = true; });
}

void ProgressValue::hide() {
    update(mutex_, [&] { visible_ = false; });
}

bool VisibleCommand::visible() const {
    std::lock_guard lock(mutex_);
    return visible_;
}

std::string VisibleCommand::caption() const {
    std::lock_guard lock(mutex_);
    return caption_;
}

void VisibleCommand::show() {
    update(mutex_, [&] { visible_ = true; });
}

void VisibleCommand::hide() {
    update(mutex_, [&] { visible_ = false; });
}

void VisibleCommand::setCaption(std::string caption) {
    update(mutex_, [&] { caption_ = std::move(caption); });
}

std::vector<std::string> OptionList::items() const {
    std::lock_guard lock(mutex_);
    return items_;
}

int OptionList::count() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(items_.size());
}

std::string OptionList::itemText(int index) const {
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= static_cast<int>(items_.size())) return {};
    return items_[static_cast<size_t>(index)];
}

int OptionList::currentIndex() const {
    std::lock_guard lock(mutex_);
    return current_;
}

std::string OptionList::currentText() const {
    std::lock_guard lock(mutex_);
    if (current_ < 0 || current_ >= static_cast<int>(items_.size())) return {};
    return items_[static_cast<size_t>(current_)];
}

void OptionList::setCurrentIndex(int index) {
    update(mutex_, [&] {
        const int last = static_cast<int>(items_.size()) - 1;
        // With three items, 7 becomes 2 and -4 becomes -1. An empty list has last = -1, so any
        // index ends as -1.
        current_ = index < -1 ? -1 : std::min(index, last);
    });
}

void OptionList::insertTop(std::string item) {
    update(mutex_, [&] {
        items_.insert(items_.begin(), std::move(item));
        if (current_ >= 0) ++current_;  // the selected item stays selected
    });
}

bool OptionList::selectByPrefix(std::string_view prefix) {
    bool found = false;
    {
        std::lock_guard lock(mutex_);
        // Cleared first, so a failed search drops the earlier selection.
        current_ = -1;
        for (size_t i = 0; i < items_.size(); ++i) {
            if (startsWithIgnoringCase(items_[i], prefix)) {
                current_ = static_cast<int>(i);
                found = true;
                break;
            }
        }
    }
    notify();
    return found;
}

}  // namespace korvana
