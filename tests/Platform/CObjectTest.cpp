// Run-time classes: the registry by name, derivation along the run-time chain, factories.
#include <gtest/gtest.h>

#include <memory>

#include "Platform/CArchive.h"
#include "Platform/CObject.h"

namespace {

class Shape : public CObject {
    DECLARE_SERIAL(Shape)
};
IMPLEMENT_SERIAL(Shape, CObject, 1)

class Circle : public Shape {
    DECLARE_SERIAL(Circle)
};
IMPLEMENT_SERIAL(Circle, Shape, VERSIONABLE_SCHEMA | 3)

} // namespace

TEST(CRuntimeClass, RegistryFindsClassesByExactName)
{
    EXPECT_EQ(CRuntimeClass::FromName("Circle"), RUNTIME_CLASS(Circle));
    EXPECT_EQ(CRuntimeClass::FromName("CObject"), RUNTIME_CLASS(CObject));
    EXPECT_EQ(CRuntimeClass::FromName("circle"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("Circl"), nullptr);
}

TEST(CRuntimeClass, DerivationFollowsTheRunTimeChain)
{
    EXPECT_TRUE(RUNTIME_CLASS(Circle)->IsDerivedFrom(RUNTIME_CLASS(Circle)));
    EXPECT_TRUE(RUNTIME_CLASS(Circle)->IsDerivedFrom(RUNTIME_CLASS(Shape)));
    EXPECT_TRUE(RUNTIME_CLASS(Circle)->IsDerivedFrom(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(RUNTIME_CLASS(Shape)->IsDerivedFrom(RUNTIME_CLASS(Circle)));
    EXPECT_EQ(RUNTIME_CLASS(CObject)->GetBaseClass(), nullptr);
    EXPECT_EQ(RUNTIME_CLASS(CObject)->m_wSchema, 0xFFFFu);
    EXPECT_EQ(RUNTIME_CLASS(Circle)->m_wSchema, 0x80000003u);
}

TEST(CRuntimeClass, FactoryMakesTheMostDerivedClass)
{
    std::unique_ptr<CObject> made(RUNTIME_CLASS(Circle)->CreateObject());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetRuntimeClass(), RUNTIME_CLASS(Circle));
    EXPECT_EQ(RUNTIME_CLASS(CObject)->CreateObject(), nullptr);
}
