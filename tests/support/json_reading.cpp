/*
 * Writes the document and a small Python script into a temporary folder, runs the script with the
 * expressions as arguments, and cuts its output at the NULs into one value per expression. The
 * folder lives until the function returns, so both files are there while Python runs.
 */
#include "support/json_reading.h"

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace korvana::test {
namespace {

// Each result ends in a NUL.
constexpr const char* kReader = R"(
import json, re, sys
raw = open(sys.argv[1], 'rb').read()
if not raw.endswith(b'\n') or raw.count(b'\n') != 1: sys.exit('not one line')
text = raw.decode('utf-8')
if re.search('[\x00-\x1f\x7f-\x9f\u2028\u2029]', text[:-1]): sys.exit('a raw control character')
d = json.loads(text)
for expression in sys.argv[2:]:
    v = eval(expression, {'d': d})
    out = v if isinstance(v, str) else json.dumps(v, ensure_ascii=False, sort_keys=True)
    sys.stdout.buffer.write(out.encode('utf-8', 'surrogateescape') + b'\0')
)";

}  // namespace

Reading readDocument(const std::string& document, const std::vector<std::string>& expressions) {
    const TempDir scratch;
    writeBytes(scratch / "document.json", document);
    writeBytes(scratch / "reader.py", kReader);
    std::vector<std::string> args{(scratch / "reader.py").string(), (scratch / "document.json").string()};
    args.insert(args.end(), expressions.begin(), expressions.end());
    const ProgramRun run = runProgram("/usr/bin/python3", args);
    // An expression that raises also ends Python with a nonzero status, so parsed can be false for
    // a valid document; the traceback is then in problem.
    Reading reading{run.exitStatus == 0, run.err, {}};
    // For "1\0x\0" this takes "1" at 0 and "x" at 2, then finds no further NUL. An empty result
    // stays as an empty string, so values keep the order of the expressions.
    for (std::size_t start = 0, end; (end = run.out.find('\0', start)) != std::string::npos; start = end + 1)
        reading.values.push_back(run.out.substr(start, end - start));
    return reading;
}

}  // namespace korvana::test
