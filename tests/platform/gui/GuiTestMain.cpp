// Creates the one application object of the test run before any test.
#include "platform/gui/ExceptionGuard.h"

#include <gtest/gtest.h>

namespace {

class TAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "test_gui";
        static char* argv[] = {name, nullptr};
        app_ = new gui::TGuardedApplication(argc, argv);
    }
    void TearDown() override { delete app_; }

private:
    gui::TGuardedApplication* app_ = nullptr;
};

const auto* kEnv = ::testing::AddGlobalTestEnvironment(new TAppEnvironment);

} // namespace
