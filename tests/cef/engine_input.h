// What a user does in the real engine's pages, for the real-engine tests: a
// click that gives the page a user gesture, and answers to the leave-page prompt.
#pragma once

#include "include/cef_browser.h"

namespace enginetest {

// A mouse click into the page of the browser.
void ClickInto(CefRefPtr<CefBrowser> browser);

// While it lives, answers every leave-page prompt with leave or stay and
// counts the prompts.
class PromptAnswerer {
 public:
  explicit PromptAnswerer(bool leave);
  ~PromptAnswerer();
  int prompts() const;

 private:
  struct State;
  State* state;
};

}  // namespace enginetest
