// The first decode in a fresh process: peerBench runs itself again as a
// child for one case (one library, one kind of decode, one file); the child
// reads the file, then times its one decode and counts the page faults it
// took, and prints both. The parent runs every case so, in rounds whose
// order is shuffled each time, and keeps the medians, which the summary
// puts beside the steady figures of the same cases.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A file of the benchmark set as the cold runs take it.
struct coldFile {
    const char* caseName;
    const char* fileName;
    bool standardOnly; // read whole only under standard rules: no classic cases
};

// What the child is asked to do: "--cold_case=GROUP/FILE/WHO FILENAME".
constexpr const char* coldCaseFlag = "--cold_case=";
// How many rounds the parent runs (0: none); peerBench's own flag.
constexpr const char* coldRoundsFlag = "--cold_rounds=";

// When `argv` asks for a cold case, runs it, prints its figures and returns
// true with the process's exit code in `exitCode`; false otherwise.
bool runColdCaseIfAsked(int argc, char** argv, const std::vector<coldFile>& files, int* exitCode);

// One case's medians over the rounds.
struct coldFigure {
    double seconds = -1;
    double pageFaults = -1;
};

// Every case on every file run `rounds` times, each in a fresh process, as
// `program` (peerBench itself); keyed as the steady cases are, GROUP/FILE/WHO.
std::map<std::string, coldFigure> measureCold(const char* program, const std::vector<coldFile>& files, int rounds);

// The cold cases a file has, named GROUP/WHO (see coldRuns.cpp).
std::vector<std::string> coldCasesOf(const coldFile& file);
