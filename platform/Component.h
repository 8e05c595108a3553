// Components and ownership: every component has an owner that frees what it owns.
#pragma once

#include <newtrackbar/newtrackbar_export.h>

#include <span>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace platform {

class NEWTRACKBAR_EXPORT TComponent : public TObject {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  TComponent* Owner() const { return FOwner; }
  std::span<TComponent* const> Components() const { return FComponents; }
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }

  const std::string& Name() const { return FName; }
  virtual void SetName(const std::string& value) { FName = value; }
  int Tag() const { return FTag; }
  void SetTag(int value) { FTag = value; }

  // True from the start of reading a stored definition until Loaded has run.
  bool Loading() const { return FLoading; }
  void BeginLoading() { FLoading = true; }

  // Called once a stored definition has been read into the component.
  virtual void Loaded();

 protected:
  // Frees every owned component, newest first. Derived destructors call it before they tear
  // down what the owned components may still use (a control's window, say).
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
