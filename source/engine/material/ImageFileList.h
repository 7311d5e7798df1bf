#pragma once
// eIfl: an image file list (".ifl"), one material per listed image, and the material of the frame that
// belongs to a time.
#include "core/lang/Array.h"
#include "core/lang/Object.h"
#include "core/lang/String.h"

class eGeometry;
class eMaterial;

class eIfl : public eRefCounter {
  E_DECLARE_CLASS(eIfl)
 public:
  eIfl();
  ~eIfl() override;
  eIfl(const eIfl&) = delete;
  eIfl& operator=(const eIfl&) = delete;

  // Appends one material per image of the list; frames loaded before stay. Fatal for an empty list.
  void load(const eString& listPath, int blendMode, bool alphaTest);
  // frames[(int)time mod count]; null while the list has no frames, frame 0 for a negative time.
  eMaterial* getMaterialAt(float time) const;
  void applyFrameMaterial(eGeometry* geometry, float time) const;

  int frameCount() const { return m_frames.count(); }
  eMaterial* frame(int i) const { return m_frames[i].get(); }

 private:
  eArray<eRefPtr<eMaterial>> m_frames;
};

// The lines of a list file and the folder its images are relative to (the path up to its last separator).
void readImageList(const eString& listPath, eArray<eString>& lines, eString& folder);
