// The main of every GoogleTest executable. A case that cannot run here (its conformance set, a
// tool or something of the machine is missing) skips; a run in which nothing failed but a case
// skipped ends with 77, the SKIP_RETURN_CODE of every test entry, so ctest shows the entry as
// Skipped rather than Passed. With CI set nothing may skip: the run fails and names the cases.
#include "tests/common/SharedSets.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace zvsets {
#ifdef ZV_TEST_SHARED_DIR
const char* const KBuiltSharedDir = ZV_TEST_SHARED_DIR;
#else
const char* const KBuiltSharedDir = "";
#endif
} // namespace zvsets

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
    if (result != 0 || run.skipped_test_count() == 0) return result;
    const bool ci = std::getenv("CI") != nullptr;
    std::printf("%s%d case(s) skipped:\n", ci ? "CI: " : "", run.skipped_test_count());
    for (int i = 0; i < run.total_test_suite_count(); ++i) {
        const ::testing::TestSuite& suite = *run.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const ::testing::TestInfo& test = *suite.GetTestInfo(j);
            if (test.should_run() && test.result()->Skipped())
                std::printf("  %s.%s\n", suite.name(), test.name());
        }
    }
    std::printf(ci ? "CI: a skipped case fails the run\n" : "the run counts as skipped (77)\n");
    return ci ? 1 : 77;
}
