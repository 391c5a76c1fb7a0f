// A fixture for tests of the number routines: they run under the program's
// floating-point settings with clear flags and a fresh fake device, and the
// environment found before is put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include "fpu/extended.hpp"
#include "fpu/fp_environment.hpp"
#include "support/fake_io.hpp"

namespace tempconv::testing {

class UnderProgramSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    fpu::establish_settings();
    fpu::Extended::clear();
    FakeIo::reset();
  }
  void TearDown() override { fpu::restore_settings(); }
};

}  // namespace tempconv::testing
