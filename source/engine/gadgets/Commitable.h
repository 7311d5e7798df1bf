#pragma once
// eCommitable: a listener that runs when the scene commits.
class eCommitable {
 public:
  virtual void commit() = 0;

 protected:
  ~eCommitable() = default;
};
