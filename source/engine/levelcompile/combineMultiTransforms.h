#pragma once
// Multi-transform combining: sibling "MX-" multi-transforms of one archive and visibility mask merge into one;
// multi-transforms leave plain groups and static transforms for the parent, the parent's transform baked in.
class eNode;

void combineMultiTransforms(eNode* node);
void moveMultiTransformsUp(eNode* node);
