// folivo-cli lang: the translator's tools.
//
//   lang template [--player]   every text the editor (or the player) looks up, with its English
//                              text, as a language file on stdout
//   lang check FILE...         compares language files with the template of their program
//                              (FVPlayer.* files: the player's)
#pragma once

#include <QStringList>

namespace folivo::tools {

// args: what follows "lang". Returns 0; 1 when the checked file is broken, lacks texts, has
// texts nothing looks up or placeholders that differ from the English text; 2 for usage.
int RunLangCommand(int argc, char** argv, const QStringList& args);

} // namespace folivo::tools
