// Passwords inside server URIs on the command line: found exactly where the masked form of the
// data source hides them, and overwritten in the argument memory the process list shows while
// the program keeps working on the unchanged copies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ArgvMask.h"
#include "engine/db/DataSource.h"

namespace velmora::test {
namespace {

// The text with every span replaced by "****", as db::MaskedDataSource shows it.
std::string Masked(const std::string& text) {
    std::string result;
    size_t from = 0;
    for (const auto& [begin, end] : tool::PasswordSpans(text)) {
        result += text.substr(from, begin - from) + "****";
        from = end;
    }
    return result + text.substr(from);
}

TEST(ArgvMask, FindsThePasswordsWhereTheMaskedFormHidesThem) {
    for (const std::string uri : {
             "postgresql://anna:secret@db.example:5432/team",
             "POSTGRES://anna:s3cr@t:x@db/team", // '@' and ':' inside the password
             "postgresql://anna:@db/team",       // an empty password
             "postgresql://anna@db/team",        // none
             "postgresql://db/team?user=anna&password=top&sslmode=require",
             "postgresql://a:b@db/team?Password=c&password=d",
             "postgresql://a:b@db",       // no path
             "postgresql://db:5432/team", // a port is no password
             "postgresql:///team?host=/run/pg&password=x",
         }) {
        SCOPED_TRACE(uri);
        EXPECT_EQ(Masked(uri), db::MaskedDataSource(uri));
        EXPECT_EQ(Masked(uri).find("secret"), std::string::npos);
    }
    EXPECT_TRUE(tool::PasswordSpans("/home/anna/team:secret@x.mdb").empty());
    EXPECT_TRUE(tool::PasswordSpans("team.mdb?password=x").empty());
}

TEST(ArgvMask, OverwritesOnlyThePasswordsInPlace) {
    std::vector<std::string> original = {"velmora",
                                         "copy",
                                         "/data/team:a@b.mdb",
                                         "postgresql://anna:secret@db/team?password=two",
                                         "--password",
                                         "login-password"};
    std::vector<std::vector<char>> memory;
    for (const std::string& argument : original)
        memory.emplace_back(argument.c_str(), argument.c_str() + argument.size() + 1);
    std::vector<char*> argv;
    for (auto& bytes : memory)
        argv.push_back(bytes.data());
    argv.push_back(nullptr);

    const std::vector<std::string> copies =
        tool::TakeArguments(static_cast<int>(original.size()), argv.data());
    EXPECT_EQ(copies, original);
    EXPECT_STREQ(argv[3], "postgresql://anna:******@db/team?password=***");
    // The same length: the process list shows the arguments as they were laid out.
    EXPECT_EQ(std::strlen(argv[3]), original[3].size());
    for (size_t i : {0, 1, 2, 4, 5})
        EXPECT_EQ(std::string(argv[i]), original[i]);
    EXPECT_EQ(argv[6], nullptr);
}

} // namespace
} // namespace velmora::test
