#pragma once
// Marks the material of every geometry in a subtree two-sided.
class eNode;

void setTwoSidedMaterials(eNode* root);
