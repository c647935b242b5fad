#pragma once
// Each test class of the file layer has its own file; one executable runs them all.

int runItemReaderTests(int argc, char** argv);
int runConfigurationFileTests(int argc, char** argv);
int runDeviceDefinitionsTests(int argc, char** argv);
int runStandardDevicesTests(int argc, char** argv);
int runFileAccessTests(int argc, char** argv);
int runLayoutIndexTests(int argc, char** argv);
