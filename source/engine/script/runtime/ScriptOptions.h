#pragma once
// The command-line options that the script runtime's classes take through their class handlers.
class eMsg;
class eObject;

// The option text of a "parseOption" class message, or null for any other message.
const char* optionText(eObject* object, eMsg* msg);
