#pragma once
// Each test class of the model layer has its own file; one executable runs them all.

int runConfigurationStoreTests(int argc, char** argv);
int runInstructionTableTests(int argc, char** argv);
int runStepEncodingTests(int argc, char** argv);
int runPinConfigurationTests(int argc, char** argv);
int runAddressAllocationTests(int argc, char** argv);
int runNumericValueTests(int argc, char** argv);
int runListenerTests(int argc, char** argv);
int runAspectEditorTests(int argc, char** argv);
int runStepRowRulesTests(int argc, char** argv);
int runCalculatorToolsTests(int argc, char** argv);
int runGeneralPageRulesTests(int argc, char** argv);
int runGeneralPageFieldsTests(int argc, char** argv);
int runExpertModeTests(int argc, char** argv);
int runEditHistoryTests(int argc, char** argv);
int runPinOverviewTests(int argc, char** argv);
