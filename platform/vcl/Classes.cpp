#include "vcl/Classes.h"

#include <algorithm>
#include <cctype>

namespace {

bool SameTextAscii(const String& a, const String& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

}  // namespace

void TPersistent::Assign(TPersistent* source) {
    throw Exception("Cannot assign a " + (source ? source->ClassName() : String("nil")) + " to a " + ClassName());
}

TComponent::TComponent(TComponent* owner) {
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
    Destroying();
    // Tell everyone who asked, then free what we own, then leave our owner.
    auto notifies = FFreeNotifies;
    FFreeNotifies.clear();
    for (TComponent* other : notifies) {
        other->FFreeNotifies.erase(this);
        other->Notification(this, opRemove);
    }
    DestroyComponents();
    if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::SetName(const String& value) {
    if (value == FName) return;
    if (!value.empty() && FOwner) {
        TComponent* clash = FOwner->FindComponent(value);
        if (clash && clash != this) throw Exception("A component named " + value + " already exists");
    }
    FName = value;
}

TComponent* TComponent::FindComponent(const String& name) const {
    if (name.empty()) return nullptr;
    for (TComponent* c : FComponents)
        if (SameTextAscii(c->FName, name)) return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
    if (component->FOwner) component->FOwner->RemoveComponent(component);
    FComponents.push_back(component);
    component->FOwner = this;
    NotifyAll(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
    NotifyAll(component, opRemove);
    auto it = std::find(FComponents.begin(), FComponents.end(), component);
    if (it != FComponents.end()) FComponents.erase(it);
    component->FOwner = nullptr;
}

void TComponent::DestroyComponents() {
    while (!FComponents.empty()) {
        TComponent* last = FComponents.back();
        FComponents.pop_back();
        last->FOwner = nullptr;
        Notification(last, opRemove);
        delete last;
    }
}

void TComponent::FreeNotification(TComponent* component) {
    if (!component || component == this) return;
    FFreeNotifies.insert(component);
    component->FFreeNotifies.insert(this);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
    if (!component) return;
    FFreeNotifies.erase(component);
    component->FFreeNotifies.erase(this);
}

void TComponent::EndLoading() {
    if (HasState(csLoading)) Loaded();
}

void TComponent::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove && component) {
        FFreeNotifies.erase(component);
    }
}

void TComponent::SetDesigning(bool value) {
    if (value) FComponentState |= csDesigning;
    else FComponentState &= ~static_cast<unsigned>(csDesigning);
}

void TComponent::NotifyAll(TComponent* component, TOperation operation) {
    Notification(component, operation);
    for (TComponent* c : FComponents)
        if (c != component) c->Notification(component, operation);
}
