// Tests of the owning pointer with deep copies: a copy owns an object of its
// own (made by getNew() where the type has one, so the dynamic type stays),
// assignment frees what the target owned, and null copies as null.  A
// shallow copy would show as a shared object here and as a double free
// under the sanitizers.
#include <db/DeepPtr.h>

#include <gtest/gtest.h>

#include <string>

using Kov::DeepPtr;

namespace {

struct Plain {
    explicit Plain(std::string aText) : text(std::move(aText)) {}
    std::string text;
};

// A small hierarchy copied through getNew(), as the conditions are.
struct Shape {
    virtual ~Shape() = default;
    virtual Shape* getNew() const = 0;
    virtual std::string name() const = 0;
};

struct Circle : Shape {
    explicit Circle(int aRadius) : radius(aRadius) {}
    Shape* getNew() const override { return new Circle(*this); }
    std::string name() const override { return "circle " + std::to_string(radius); }
    int radius;
};

TEST(DeepPtr, CopiesOwnObjectsOfTheirOwn) {
    DeepPtr<Plain> original(new Plain("first"));
    DeepPtr<Plain> copy(original);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), original.get());
    EXPECT_EQ(copy->text, "first");
    copy->text = "changed";
    EXPECT_EQ(original->text, "first");

    DeepPtr<Plain> assigned(new Plain("replaced"));
    assigned = original;
    EXPECT_NE(assigned.get(), original.get());
    EXPECT_EQ(assigned->text, "first");
    const DeepPtr<Plain>& itself = assigned;
    assigned = itself;
    EXPECT_EQ(assigned->text, "first");
}

TEST(DeepPtr, APolymorphicCopyKeepsItsDynamicType) {
    DeepPtr<Shape> original(new Circle(3));
    DeepPtr<Shape> copy(original);
    EXPECT_NE(copy.get(), original.get());
    EXPECT_NE(dynamic_cast<Circle*>(copy.get()), nullptr);
    EXPECT_EQ(copy->name(), "circle 3");
}

TEST(DeepPtr, NullCopiesAsNullAndReleaseHandsTheObjectOver) {
    DeepPtr<Plain> empty;
    DeepPtr<Plain> copy(empty);
    EXPECT_FALSE(copy);

    DeepPtr<Plain> owner(new Plain("kept"));
    Plain* taken = owner.release();
    EXPECT_FALSE(owner);
    EXPECT_EQ(taken->text, "kept");
    delete taken;
}

}  // namespace
