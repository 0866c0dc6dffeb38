// The GL's debug output reaches our counter: a call the GL refuses is counted
// as one error, a good one as none.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include "platform/GlDebug.h"
#include "support/GlTestContext.h"

TEST(GlDebug, CountsWhatTheGlRefuses) {
    ensureGlContext();
    ASSERT_TRUE(gldebug::install());
    gldebug::resetCounts();
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_DEPTH_TEST);
    EXPECT_EQ(gldebug::errorCount(), 0);
    testing::internal::CaptureStderr();
    glEnable(0x1234);  // no such capability: GL_INVALID_ENUM
    glBindTexture(GL_TEXTURE_2D, 0xfffffu);  // never generated: fine in a compatibility context
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_EQ(gldebug::errorCount(), 1);
    EXPECT_NE(shown.find("GL error"), std::string::npos) << shown;
    while (glGetError() != GL_NO_ERROR) {
    }
}
