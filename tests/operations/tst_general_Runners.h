#pragma once
// Each test class of the general settings, verification, live control and
// feedback monitor has its own file; one executable runs them all.

int runGeneralEncodingTests(int argc, char** argv);
int runGeneralTransactionTests(int argc, char** argv);
int runVerifyCheckTests(int argc, char** argv);
int runLiveControlTests(int argc, char** argv);
int runFeedbackMonitorTests(int argc, char** argv);
int runGeneralEndToEndTests(int argc, char** argv);
int runNumberingBaseTests(int argc, char** argv);
int runStartPortTests(int argc, char** argv);
