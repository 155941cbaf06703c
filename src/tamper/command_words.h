// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_TAMPER_COMMAND_WORDS_H_
#define OSTREL_TAMPER_COMMAND_WORDS_H_

#include <string_view>

#include "shell/expand.h"

// How the shell checks read a word that the shell-word pass made.
namespace ostrel::tamper {

// A word's text for names and paths: its last known stretch, which is where
// a path's file name stands ("$HOME/.gemini/.env" gives "/.gemini/.env").
inline std::string_view Tail(const shell::Field& word) {
  return word.pieces.empty() ? std::string_view() : std::string_view(word.pieces.back());
}

}  // namespace ostrel::tamper

#endif  // OSTREL_TAMPER_COMMAND_WORDS_H_
