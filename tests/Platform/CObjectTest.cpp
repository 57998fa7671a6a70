// Run-time classes: the registry by name, derivation along the run-time chain, factories.
#include <gtest/gtest.h>

#include <memory>

#include "Platform/CArchive.h"
#include "Platform/ClassCast.h"
#include "Platform/CObject.h"

namespace {

// Shape has schema 1 and no VERSIONABLE_SCHEMA, and it is the base of Circle in the run-time
// chain.
class Shape : public CObject {
    DECLARE_SERIAL(Shape)
};
IMPLEMENT_SERIAL(Shape, CObject, 1)

class Circle : public Shape {
    DECLARE_SERIAL(Circle)
};
// VERSIONABLE_SCHEMA sets the high bit, so m_wSchema reads 0x80000003 for schema 3.
IMPLEMENT_SERIAL(Circle, Shape, VERSIONABLE_SCHEMA | 3)

// Derives from Circle in C++ without a run-time class of its own: it is a Circle.
class Ring : public Circle {};

// Label derives from CObject alone and serves as the class outside the Shape chain.
class Label : public CObject {
    DECLARE_SERIAL(Label)
};
IMPLEMENT_SERIAL(Label, CObject, 1)

} // namespace

TEST(CRuntimeClass, RegistryFindsClassesByExactName)
{
    EXPECT_EQ(CRuntimeClass::FromName("Circle"), RUNTIME_CLASS(Circle));
    EXPECT_EQ(CRuntimeClass::FromName("CObject"), RUNTIME_CLASS(CObject));
    // Lookup is case-sensitive and matches whole names only: both "circle" and the prefix "Circl"
    // find nothing.
    EXPECT_EQ(CRuntimeClass::FromName("circle"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("Circl"), nullptr);
}

TEST(CRuntimeClass, DerivationFollowsTheRunTimeChain)
{
    // A class counts as derived from itself.
    EXPECT_TRUE(RUNTIME_CLASS(Circle)->IsDerivedFrom(RUNTIME_CLASS(Circle)));
    EXPECT_TRUE(RUNTIME_CLASS(Circle)->IsDerivedFrom(RUNTIME_CLASS(Shape)));
    EXPECT_TRUE(RUNTIME_CLASS(Circle)->IsDerivedFrom(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(RUNTIME_CLASS(Shape)->IsDerivedFrom(RUNTIME_CLASS(Circle)));
    EXPECT_EQ(RUNTIME_CLASS(CObject)->GetBaseClass(), nullptr);
    // CObject has no base, and its schema is 0xFFFF.
    EXPECT_EQ(RUNTIME_CLASS(CObject)->m_wSchema, 0xFFFFu);
    EXPECT_EQ(RUNTIME_CLASS(Circle)->m_wSchema, 0x80000003u);
}

TEST(CRuntimeClass, FactoryMakesTheMostDerivedClass)
{
    // CreateObject builds an object of the run-time class it is called on, here Circle, not the
    // base Shape.
    std::unique_ptr<CObject> made(RUNTIME_CLASS(Circle)->CreateObject());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetRuntimeClass(), RUNTIME_CLASS(Circle));
    // CObject has no factory, so it creates nothing.
    EXPECT_EQ(RUNTIME_CLASS(CObject)->CreateObject(), nullptr);
}

TEST(ClassCastTest, AgreesWithDynamicCastAlongTheChain)
{
    Shape shape;
    Circle circle;
    // ring reports Circle's run-time class because Ring declares none, so casting it along the
    // chain works as for a Circle.
    Ring ring;
    Label label;
    struct Case {
        CObject* object;
        bool isShape;
        bool isCircle;
    };
    const Case cases[] = {
        {&shape, true, false},
        {&circle, true, true},
        {&ring, true, true},
        {&label, false, false},
        {nullptr, false, false},
    };
    for (const Case& c : cases) {
        // CLASS_CAST gives the same pointer as dynamic_cast for each object, and nullptr for Label
        // and for a null input.
        EXPECT_EQ(CLASS_CAST(Shape, c.object), c.isShape ? dynamic_cast<Shape*>(c.object) : nullptr);
        EXPECT_EQ(CLASS_CAST(Circle, c.object) != nullptr, c.isCircle);
        EXPECT_EQ(CLASS_CAST(Circle, c.object), dynamic_cast<Circle*>(c.object));
        // The const overload is checked on the same objects.
        const CObject* constant = c.object;
        EXPECT_EQ(CLASS_CAST(Shape, constant), dynamic_cast<const Shape*>(constant));
    }
}
