#pragma once

class eNode;

// Nodes of the subtree drawn in the first draw pass move to the second; their geometry keeps its material.
void convertDrawPass1ToDrawPass2(eNode* node);
