// The program's full-screen menus: the tables of the main, print labels
// and import data menus, and the print labels and import data menus.
#pragma once

#include "toolkit/menus.h"

// The main menu.
inline constexpr mform mmen[] = {
    {25, 10, "Enter QSO information", 'E'},
    {25, 12, "Print labels", 'P'},
    {25, 14, "Import data", 'I'},
    {25, 16, "List and change calls", 'L'},
    {25, 18, "Quit LABRIX", 'Q'},
    {28, 4, "LABRIX MAIN MENU"},
    {7, 23, "Press first letter to select, or highlight with arrow keys and <ENTER>"},
};

// The print labels menu.
inline constexpr mform prlmen[] = {
    {25, 10, "Print labels on printer", 'P'},
    {25, 13, "Write labels to file", 'W'},
    {25, 16, "Create comma delimiter format file", 'C'},
    {25, 19, "Create PDF label sheets", 'S'},
    {25, 22, "Return to main menu", 'R'},
    {28, 4, "PRINT LABELS MENU"},
    {7, 23, "Press first letter to select, or highlight with arrow keys and <ENTER>"},
};

// The import data menu; an item's index is the import type it starts
// (see imprd), and the last item returns.
inline constexpr mform impmen[] = {
    {20, 6, "CT label format import", 'C'},
    {20, 8, "NA label format import", 'N'},
    {20, 10, "LOG-EQF label format import", 'L'},
    {20, 12, "Generic label format import", 'G'},
    {20, 14, "Data file import (LABRIX produced)", 'D'},
    {20, 16, "LABRIX label file import (LABRIX produced)", 'P'},
    {20, 18, "ADIF file import (from any logging program)", 'A'},
    {20, 20, "Return to main menu", 'R'},
    {28, 1, "IMPORT DATA MENU"},
    {7, 24, "Press first letter to select, or highlight with arrow keys and <ENTER>"},
};

// Runs the print labels menu until the operator returns; returns 0.
int prnmenu();
// Runs the import data menu until the operator returns; returns 0.
int importmenu();
