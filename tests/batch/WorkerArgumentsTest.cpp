// The command line a parent hands its worker: every field comes back as it
// was sent, whatever bytes it holds, and a line that is not exactly one of
// each named field is refused.
#include "batch/Worker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// argv as main gets it, program name first.
bool Parse(std::vector<std::string> arguments, WorkerTask& task)
{
    // The parser is handed argv as main receives it, so a program name has to sit in front of the
    // real arguments.
    arguments.insert(arguments.begin(), "trivconv");
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        // Each pointer comes from data() of a string in the local vector, which is not resized
        // after this loop, so the pointers stay valid for the call below and no longer.
        argv.push_back(argument.data());
    }
    // Like main's argv, the array ends in a null pointer that argc does not count; for Valid()
    // argc is 7, the program name plus six entries.
    argv.push_back(nullptr);
    return ParseWorkerArguments(static_cast<int>(arguments.size()), argv.data(), task);
}

// One well-formed line: the flag and then each of the five named fields exactly once; the
// malformed cases below each change one entry of it.
std::vector<std::string> Valid()
{
    return {"--worker", "model=m.skp", "bitmaps=b", "output=o.zvs", "parts=P", "inherit=1"};
}

} // namespace

TEST(WorkerArguments, EveryFieldComesBackAsSent)
{
    struct Case {
        const char* what;
        WorkerTask task;
    };
    const Case cases[] = {
        {"plain", {"in/a.skp", "tmp/bitmaps", "out/a.zvs", "SkpParts", true}},
        {"values holding '=', spaces and a leading dash",
         {"in/a=b c.skp", "-tmp/x=y", "out/--worker.zvs", "parts=more", false}},
        {"an empty parts name", {"a.skp", "b", "c.zvs", "", true}},
        {"bytes that are not UTF-8", {"in/\xff\xfe.skp", "b\x80", "o\xc3.zvs", "\xe9t\xe9", false}},
    };
    for (const Case& c : cases) {
        WorkerTask parsed;
        // Starting from the opposite inherit value means the last check passes only if parsing
        // actually set the flag, not if it left it untouched.
        parsed.inheritMaterials = !c.task.inheritMaterials;
        // WorkerArguments builds the line from the task and Parse reads it back; the round trip
        // must succeed before any field is compared.
        ASSERT_TRUE(Parse(WorkerArguments(c.task), parsed)) << c.what;
        EXPECT_EQ(parsed.model, c.task.model) << c.what;
        EXPECT_EQ(parsed.bitmapFolder, c.task.bitmapFolder) << c.what;
        EXPECT_EQ(parsed.output, c.task.output) << c.what;
        EXPECT_EQ(parsed.partsName, c.task.partsName) << c.what;
        EXPECT_EQ(parsed.inheritMaterials, c.task.inheritMaterials) << c.what;
    }
}

TEST(WorkerArguments, OrderOfTheFieldsDoesNotMatter)
{
    WorkerTask task;
    // The same fields as Valid() in reverse order, with inherit=0 so the flag is read as false.
    ASSERT_TRUE(Parse({"--worker", "inherit=0", "parts=P", "output=o.zvs", "bitmaps=b", "model=m.skp"}, task));
    EXPECT_EQ(task.model, "m.skp");
    EXPECT_EQ(task.bitmapFolder, "b");
    EXPECT_EQ(task.output, "o.zvs");
    EXPECT_EQ(task.partsName, "P");
    EXPECT_FALSE(task.inheritMaterials);
}

TEST(WorkerArguments, MalformedLinesAreRefusedAndLeaveTheTask)
{
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
    };
    // Replaces one entry of the valid line; for example, with(5, "inherit=yes") changes only the
    // last field.
    auto with = [](std::size_t at, const std::string& value) {
        std::vector<std::string> arguments = Valid();
        arguments[at] = value;
        return arguments;
    };
    // Drops one entry; without(4) removes "parts=P" and leaves four fields after the flag.
    auto without = [](std::size_t at) {
        std::vector<std::string> arguments = Valid();
        arguments.erase(arguments.begin() + static_cast<std::ptrdiff_t>(at));
        return arguments;
    };
    auto plus = [](const std::string& extra) {
        std::vector<std::string> arguments = Valid();
        arguments.push_back(extra);
        return arguments;
    };
    const Case cases[] = {
        {"no worker flag", with(0, "--workers")},
        {"nothing after the flag", {"--worker"}},
        {"no program arguments at all", {}},
        {"a field missing", without(4)},
        {"a field twice", plus("model=other.skp")},
        {"an unknown field", plus("jobs=2")},
        {"a positional value", with(1, "m.skp")},
        {"a name of another case", with(1, "Model=m.skp")},
        {"inherit neither 0 nor 1", with(5, "inherit=yes")},
        {"inherit empty", with(5, "inherit=")},
        {"the old positional form", {"--worker", "m.skp", "b", "o.zvs", "P", "1"}},
    };
    for (const Case& c : cases) {
        // Distinct preset values; a refused line must leave the task as it was, which the checks
        // confirm for model, parts name and inherit flag.
        WorkerTask task{"keep.skp", "keep", "keep.zvs", "Keep", false};
        EXPECT_FALSE(Parse(c.arguments, task)) << c.what;
        EXPECT_EQ(task.model, "keep.skp") << c.what;
        EXPECT_EQ(task.partsName, "Keep") << c.what;
        EXPECT_FALSE(task.inheritMaterials) << c.what;
    }
}
