#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "datawriter/demo_tree.h"
#include "support/test_support.h"

// The car scripts are opened by names relative to the working folder: each
// test runs inside a fresh folder of its own.
class CarTuneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char buf[4096];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        m_old_cwd = buf;
        ASSERT_EQ(chdir(m_dir.path().c_str()), 0);
    }
    void TearDown() override { ASSERT_EQ(chdir(m_old_cwd.c_str()), 0); }

    void write(const std::string& rel, const std::string& text)
    {
        std::string error;
        ASSERT_TRUE(demodata::writeFile(m_dir / rel, text, &error)) << error;
    }
    void writeDemoTree()
    {
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoTree(m_dir.path(), &error)) << error;
    }

    testsupport::TempDir m_dir;
    std::string m_old_cwd;
};
