// The benchmark's server side: the URIs of its databases, and that the raw libpq baseline does
// the work it claims on a database made the way the benchmark makes it.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "BenchDatabase.h"
#include "EngineWork.h"
#include "RawPq.h"
#include "ServerDatabases.h"

namespace velmora::bench {
namespace {

TEST(ServerDatabaseUri, ReplacesOnlyTheDatabase) {
    EXPECT_EQ(ServerDatabaseUri("postgresql://velmora_test@/postgres?host=/tmp/pg&port=5432", "b"),
              "postgresql://velmora_test@/b?host=/tmp/pg&port=5432");
    EXPECT_EQ(ServerDatabaseUri("postgresql://me:secret@db.example:5433/postgres", "b"),
              "postgresql://me:secret@db.example:5433/b");
    EXPECT_EQ(ServerDatabaseUri("postgres://db.example", "b"), "postgres://db.example/b");
    EXPECT_EQ(ServerDatabaseUri("postgresql:///postgres?host=/s", "b"), "postgresql:///b?host=/s");
    EXPECT_EQ(ServerDatabaseUri("postgresql://db.example?sslmode=disable", "b"),
              "postgresql://db.example/b?sslmode=disable");
}

TEST(ServerDatabaseUri, DropsADbnameParameterThatWouldWin) {
    EXPECT_EQ(ServerDatabaseUri("postgresql://h/x?dbname=postgres&sslmode=disable", "b"),
              "postgresql://h/b?sslmode=disable");
    EXPECT_EQ(ServerDatabaseUri("postgresql://h/x?dbname=postgres", "b"), "postgresql://h/b");
}

std::string Scalar(const std::string& uri, const std::string& sql) {
    std::unique_ptr<PGconn, void (*)(PGconn*)> db(PQconnectdb(uri.c_str()), &PQfinish);
    std::unique_ptr<PGresult, void (*)(PGresult*)> result(PQexec(db.get(), sql.c_str()), &PQclear);
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK || PQntuples(result.get()) != 1)
        return "error: " + std::string(PQerrorMessage(db.get()));
    return PQgetvalue(result.get(), 0, 0);
}

// A bench database of 300 bugs on the server, and a fresh copy of it per case. CTest runs each
// case in a process of its own, several at once: the names carry the process.
class RawPqTest : public ::testing::Test {
  protected:
    static std::string TemplateName() { return "velmora_bench_test_" + std::to_string(getpid()); }
    static std::string CopyName() { return TemplateName() + "_copy"; }
    static void SetUpTestSuite() {
        const char* server = std::getenv("VELMORA_TEST_SERVER");
        if (!server || !*server) return;
        directory_ = new std::string(std::filesystem::temp_directory_path() /
                                     ("velmora-bench-test-" + std::to_string(getpid())));
        std::filesystem::create_directories(*directory_);
        setenv("XDG_STATE_HOME", directory_->c_str(), 1);
        databases_ = new ServerDatabases(server);
        ASSERT_EQ(databases_->Error(), "");
        const std::string file = *directory_ + "/bench.mdb";
        ASSERT_EQ(BuildBenchDatabase(file, 300), "");
        ASSERT_TRUE(databases_->BuildFromFile(VELMORA_TOOL, file, TemplateName()))
            << databases_->Error();
    }
    static void TearDownTestSuite() {
        if (!databases_) return;
        databases_->Drop(CopyName());
        databases_->Drop(TemplateName());
        delete databases_;
        databases_ = nullptr;
        std::filesystem::remove_all(*directory_);
        delete directory_;
    }
    void SetUp() override {
        if (!databases_) GTEST_SKIP() << "needs VELMORA_TEST_SERVER";
        uri_ = databases_->FreshCopy(TemplateName(), CopyName());
        ASSERT_NE(uri_, "") << databases_->Error();
    }

    static inline ServerDatabases* databases_ = nullptr;
    static inline std::string* directory_ = nullptr;
    std::string uri_;
};

TEST_F(RawPqTest, TheBuiltDatabaseHoldsTheBugsAndItsCounter) {
    EXPECT_EQ(Scalar(uri_, "SELECT count(*) FROM \"tBugReport\""), "300");
    EXPECT_EQ(Scalar(uri_, "SELECT \"NextBugID\" FROM \"tNextID\""), "301");
    // Analysed, so that the plans are those of a database in use.
    EXPECT_NE(Scalar(uri_, "SELECT count(*) FROM pg_stats WHERE tablename = 'tBugReport'"), "0");
}

TEST_F(RawPqTest, ReadsSucceedOnTheSameDatabaseAsTheEngine) {
    EXPECT_TRUE(raw_pq::OpenCountLast(uri_));
    EXPECT_TRUE(raw_pq::Walk(uri_));
    EXPECT_TRUE(raw_pq::SortByText(uri_));
    EXPECT_TRUE(raw_pq::FilterTwoConditions(uri_));
    EXPECT_TRUE(engine_work::OpenCountLast(uri_));
    EXPECT_TRUE(engine_work::Walk(uri_));
    EXPECT_TRUE(engine_work::SortByText(uri_));
    EXPECT_TRUE(engine_work::FilterTwoConditions(uri_));
}

TEST_F(RawPqTest, UpdateRewritesOneBugAndFailsOnAMissingOne) {
    ASSERT_TRUE(raw_pq::PrepareUpdate(uri_));
    EXPECT_TRUE(raw_pq::UpdateOne(120));
    EXPECT_EQ(Scalar(uri_, "SELECT \"Description\" FROM \"tBugReport\" WHERE \"BugID\" = 120"),
              "changed by the benchmark");
    EXPECT_FALSE(raw_pq::UpdateOne(5001));
}

TEST_F(RawPqTest, AddManyTakesEachIdentifierFromTheCounter) {
    ASSERT_TRUE(raw_pq::AddMany(uri_, 25));
    EXPECT_EQ(Scalar(uri_, "SELECT \"NextBugID\" FROM \"tNextID\""), "326");
    EXPECT_EQ(
        Scalar(uri_, "SELECT count(*) FROM \"tBugReport\" WHERE \"BugID\" BETWEEN 301 AND 325"),
        "25");
}

TEST_F(RawPqTest, AttachmentComesBackByteForByte) {
    const std::string sample = *directory_ + "/sample.txt";
    const std::string restored = *directory_ + "/restored.txt";
    ASSERT_EQ(WriteSampleFile(sample, 3), "");
    ASSERT_TRUE(raw_pq::AttachAndRestore(uri_, sample, restored));
    std::ifstream a(sample, std::ios::binary), b(restored, std::ios::binary);
    const std::string original((std::istreambuf_iterator<char>(a)), {});
    const std::string back((std::istreambuf_iterator<char>(b)), {});
    EXPECT_EQ(original.size(), 3u * 1024 * 1024);
    EXPECT_TRUE(original == back);
    EXPECT_EQ(Scalar(uri_, "SELECT \"FileSize\" FROM \"tAttachment\""),
              std::to_string(original.size()));
    EXPECT_FALSE(raw_pq::AttachAndRestore(uri_, *directory_ + "/missing.txt", restored));
}

TEST_F(RawPqTest, MissingTemplateOrToolIsReported) {
    EXPECT_EQ(databases_->FreshCopy("velmora_bench_no_such", CopyName()), "");
    EXPECT_NE(databases_->Error(), "");
    EXPECT_FALSE(
        databases_->BuildFromFile("/nonexistent/velmora", *directory_ + "/bench.mdb", CopyName()));
    EXPECT_NE(databases_->Error().find("velmora copy failed"), std::string::npos);
}

TEST(RawPqConnection, AnUnreachableServerFailsEveryOperation) {
    const std::string nowhere = "postgresql://nobody@/none?host=/nonexistent-velmora&port=1";
    EXPECT_FALSE(raw_pq::OpenCountLast(nowhere));
    EXPECT_FALSE(raw_pq::Walk(nowhere));
    EXPECT_FALSE(raw_pq::PrepareUpdate(nowhere));
    EXPECT_FALSE(raw_pq::AddMany(nowhere, 1));
    ServerDatabases databases(nowhere);
    EXPECT_NE(databases.Error(), "");
}

} // namespace
} // namespace velmora::bench
