/*
 * Tests component ownership: an owner deletes the components it owns, each watcher registered with
 * FreeNotification is told of the removal once, and names are unique per owner without regard to
 * case.
 */
#include "vcl/Classes.h"

#include <gtest/gtest.h>

namespace {

class TProbe : public TComponent {
public:
    using TComponent::TComponent;
    TComponent* Watched = nullptr;
    int Removals = 0;

protected:
    // The base handler runs first. The probe then clears Watched and counts the removal.
    void Notification(TComponent* component, TOperation operation) override {
        TComponent::Notification(component, operation);
        if (operation == opRemove && component == Watched) {
            Watched = nullptr;
            ++Removals;
        }
    }
};

}  // namespace

TEST(Components, ClassNameIsTheBareClassName) {
    TProbe probe(nullptr);
    EXPECT_EQ(probe.ClassName(), "TProbe");
}

TEST(Components, OwnerFreesItsComponentsAndWatchersAreToldOnce) {
    auto* owner = new TComponent(nullptr);
    auto* watcher = new TProbe(nullptr);
    auto* child = new TComponent(owner);
    child->SetName("Child");
    watcher->Watched = child;
    child->FreeNotification(watcher);
    // FindComponent ignores case.
    EXPECT_EQ(owner->FindComponent("CHILD"), child);
    // Deleting the owner frees child, which must notify watcher exactly once.
    delete owner;
    EXPECT_EQ(watcher->Watched, nullptr);
    EXPECT_EQ(watcher->Removals, 1);
    delete watcher;
}

TEST(Components, DuplicateNamesUnderOneOwnerAreRefused) {
    TComponent owner(nullptr);
    auto* a = new TComponent(&owner);
    auto* b = new TComponent(&owner);
    a->SetName("Item");
    // The clash is found despite the different case, and both components stay owned.
    EXPECT_THROW(b->SetName("item"), Exception);
    EXPECT_EQ(owner.ComponentCount(), 2);
}
