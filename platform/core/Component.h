// Components and ownership: every component has an owner that frees what it owns.
#pragma once

#include <newtrackbar/newtrackbar_export.h>

#include <span>
#include <string>
#include <vector>

#include "platform/core/Types.h"

namespace platform {

/// Something with an owner: the owner frees the components it owns when it is freed, newest
/// first, so a window frees its controls and a control the parts it made.
class NEWTRACKBAR_EXPORT TComponent : public TObject {
 public:
  /// Makes a component owned by AOwner, or by nobody when AOwner is nullptr.
  explicit TComponent(TComponent* AOwner);
  /// Frees the owned components, then leaves the owner's list.
  ~TComponent() override;

  /// The component that frees this one, or nullptr.
  TComponent* Owner() const { return FOwner; }
  /// The owned components, oldest first, and how many there are.
  ///@{
  std::span<TComponent* const> Components() const { return FComponents; }
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  ///@}

  /// The component's name, as a stored definition gives it.
  ///@{
  const std::string& Name() const { return FName; }
  virtual void SetName(const std::string& value) { FName = value; }
  ///@}
  /// A number for the program's own use; the component does nothing with it.
  ///@{
  int Tag() const { return FTag; }
  void SetTag(int value) { FTag = value; }
  ///@}

  /// True between BeginLoading and Loaded. Only a stored definition's reader marks it, and
  /// no write rule reads it: stored properties go through the same rules as any others.
  bool Loading() const { return FLoading; }
  /// Marks the start of reading a stored definition; Loaded marks its end.
  void BeginLoading() { FLoading = true; }

  /// Called once a stored definition has been read into the component.
  virtual void Loaded();

 protected:
  /// Frees every owned component, newest first. Derived destructors call it before they tear
  /// down what the owned components may still use (a control's window, say).
  void DestroyComponents();

 private:
  void InsertComponent(TComponent* c) { FComponents.push_back(c); }
  void RemoveComponent(TComponent* c);

  TComponent* FOwner = nullptr;
  std::vector<TComponent*> FComponents;
  std::string FName;
  int FTag = 0;
  bool FLoading = false;
};

}  // namespace platform
