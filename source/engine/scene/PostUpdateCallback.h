#pragma once
// ePostUpdateCallback: a listener that runs after every scene update.
class ePostUpdateCallback {
 public:
  virtual void postUpdate() = 0;

 protected:
  ~ePostUpdateCallback() = default;
};
