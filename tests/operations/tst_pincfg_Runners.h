#pragma once
// The rules of the pin configuration pages and of the clipboard dialogs; one
// executable runs both.

int runPinConfigPageRulesTests(int argc, char** argv);
int runPinClipboardTests(int argc, char** argv);
