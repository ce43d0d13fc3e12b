#pragma once

#include <string>

// What a demo card says: the words of the picture it stands for, its
// meaning where the picture is not text, the digit or letter where it is a
// glyph. Cards that only decorate say nothing and are drawn plain.
namespace demodata {

// The card's words, or null for a card that is a plain shape.
const char* cardLabel(int global_id);
// True when the card's words are made from its catalogue name, not given by
// a table of what the picture says (the ending's roll is a table).
bool isNameLabel(int global_id);
// A frame, plate or bar that only decorates: its colour, no words, no id.
bool isPlainCard(int global_id);
// The words a catalogue name says ("atr_insert_coin" -> "INSERT COIN",
// "sel_common_time_3" -> "3"); empty where the name says nothing.
std::string labelFromName(const std::string& name);

}  // namespace demodata
