#pragma once
// What the fixture plug-in expects as the application object: counters it moves and a switch that
// makes its Main raise.
struct TFixturePluginHost {
    int MainCalls = 0;
    int ReleaseCalls = 0;
    bool ThrowInMain = false;
    void* Window = nullptr;  // the window handle Main received
};
