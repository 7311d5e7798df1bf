#pragma once
// eAskCallback: how the title asks the player a question with up to three answers while the game waits, and
// reports the answer once given.
class eAskCallback {
 public:
  enum Answer : int { ANSWER_NONE = 0, ANSWER_RETRY = 1, ANSWER_SKIP = 2 };

  virtual ~eAskCallback() = default;
  virtual void ask(const char* questionKey, const char* answer1Key, const char* answer2Key, const char* answer3Key,
                   bool flag) = 0;
  virtual int getAnswer() = 0;
};
