// Key readers and yes/no answers.
#pragma once

// Menu key reader: 27 ESC, 13 ENTER, Ctrl-A..Ctrl-Z as 'a'..'z', letters in
// upper case, digits, and 1 Right, 2 Down, 3 Left, 4 Up.  Beeps at and skips
// every other key.
int ctasar();
// As ctasar, but letters and digits come as typed and control keys beep.
int ascarw();
// Reads until Y or N (either case), echoes it in upper case and returns it.
char ynans();
// Yes/no with a default that ENTER takes as the first key.
char dynans(char deflt);
// Yes/no with a default that ENTER takes at any time; ESC gives 27.
char dynesc(char deflt);
// Parks the hardware cursor below the screen.
void hide_cur();
// Waits for any key; a key without a character code is taken whole.
void anykey();
