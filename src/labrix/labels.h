// Label output: the label file, the comma-delimited file and the printer.
#pragma once

int wtlst(int format);
void wtprn();
