#pragma once
// The QApplication every widget test of the kit and the apps runs under: the offscreen platform
// (unless the environment chose another, as under xvfb-run), Fusion and the kit's palette.

class QApplication;

/// Creates the process's application on first call and returns it afterwards.
QApplication& vornTestApplication();
