#pragma once
// Debug aid: gives a node one of the highlight colours and refreshes the bounds of it and its ancestors.
class eNode;

// Colour index into the highlight palette (taken modulo its size); on false the node's colour is restored.
void highlightDebugNode(eNode* node, int colourIndex, bool on);
