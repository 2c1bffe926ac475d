#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Metal/MetalDevice.h"
#include "Runtime/GfxDevice/metal/MetalClasses.h"

// The back end's tests run on a fresh stand-in device and queue with the
// bundle's classes; each ends with no validation error and nothing of its own
// alive.
class MetalTestDevice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetMetalStandInForTests();
        m_Live = MetalLiveObjectsTotal();
        m_Device = new MTLDevice();
        m_Queue = m_Device->newCommandQueue();
        LookUpMetalClasses(MetalStandInBundle(), m_Classes);
    }
    void TearDown() override
    {
        m_Device->SetHoldCompletions(false);
        m_Device->WaitUntilIdle();
        m_Queue->release();
        m_Device->release();
        EXPECT_EQ(MetalLiveObjectsTotal(), m_Live) << []
        {
            std::string summary;
            for (const std::string& line : MetalLiveObjectSummary())
                summary += line + "\n";
            return summary;
        }();
        const std::vector<std::string> errors = TakeMetalValidationErrors();
        EXPECT_TRUE(errors.empty()) << errors.front();
    }

    int64_t m_Live = 0;
    MTLDevice* m_Device = nullptr;
    MTLCommandQueue* m_Queue = nullptr;
    MetalClasses m_Classes;
};
