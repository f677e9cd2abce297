// Telling a server address from a file path, and keeping its password out of every text.
#include "engine/db/DataSource.h"

#include <gtest/gtest.h>

namespace velmora::db {
namespace {

TEST(DataSource, TheSchemeAloneMakesAServerAddress) {
    EXPECT_TRUE(IsServerDataSource("postgresql://team@host/bugs"));
    EXPECT_TRUE(IsServerDataSource("POSTGRES://team@host/bugs"));
    EXPECT_FALSE(IsServerDataSource("/srv/share/postgresql://team.mdb"));
    EXPECT_FALSE(IsServerDataSource("team.mdb"));
    EXPECT_FALSE(IsServerDataSource("postgresql:/missing-slash"));
}

TEST(DataSource, PasswordsAreMaskedInEveryForm) {
    EXPECT_EQ(MaskedDataSource("postgresql://maya:s3cret@db.example:5432/team"),
              "postgresql://maya:****@db.example:5432/team");
    // An '@' inside the password belongs to it: the user part ends at the last one.
    EXPECT_EQ(MaskedDataSource("postgresql://maya:p@ss@host/team"),
              "postgresql://maya:****@host/team");
    EXPECT_EQ(MaskedDataSource("postgresql://maya@host/team?sslmode=require&password=s3cret"),
              "postgresql://maya@host/team?sslmode=require&password=****");
    EXPECT_EQ(MaskedDataSource("postgres://host/team?PASSWORD=x&user=maya"),
              "postgres://host/team?PASSWORD=****&user=maya");
    EXPECT_EQ(MaskedDataSource("postgresql://maya@host/team"), "postgresql://maya@host/team");
    EXPECT_EQ(MaskedDataSource("/home/maya/p:w@x.mdb"), "/home/maya/p:w@x.mdb");
}

TEST(DataSource, PasswordsQuotedByAnotherLibraryAreRemoved) {
    const std::string uri = "postgresql://maya:s3cret%zz@host/team?password=an%40other";
    EXPECT_EQ(WithoutPassword("invalid percent-encoded token: \"s3cret%zz\"", uri),
              "invalid percent-encoded token: \"****\"");
    EXPECT_EQ(WithoutPassword("password an@other refused", uri), "password **** refused");
    EXPECT_EQ(WithoutPassword("nothing to hide", "team.mdb"), "nothing to hide");
}

} // namespace
} // namespace velmora::db
