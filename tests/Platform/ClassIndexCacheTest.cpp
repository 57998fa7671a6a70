// ClassIndexCache: a look-up answers with the index stored for that very class or with
// none, never with the index of a class that shares its slot.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/CObject.h"
#include "Platform/ClassIndexCache.h"

namespace {

TEST(ClassIndexCache, AnswersOnlyWithTheIndexStoredForTheSameClass)
{
    // More classes than slots, so that many share one.
    std::vector<CRuntimeClass> classes(1000);
    ClassIndexCache cache;
    for (const CRuntimeClass &cls : classes)
        EXPECT_EQ(cache.Find(&cls), 0u);
    for (size_t i = 0; i < classes.size(); ++i) {
        cache.Store(&classes[i], static_cast<DWORD>(i + 1));
        EXPECT_EQ(cache.Find(&classes[i]), i + 1);
    }
    size_t kept = 0;
    for (size_t i = 0; i < classes.size(); ++i) {
        const DWORD found = cache.Find(&classes[i]);
        EXPECT_TRUE(found == 0 || found == i + 1) << "class " << i << " found " << found;
        kept += found != 0;
    }
    EXPECT_GT(kept, 0u);
}

} // namespace
