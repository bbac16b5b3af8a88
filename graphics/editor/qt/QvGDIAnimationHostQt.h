#pragma once
// The animation engine's hand-over to the Qt GUI thread: steps posted to the application
// object's event loop and the debug clock's timer on QTimer.

// Registers the hand-over; QvGDIRegisterServices calls it.
void QvGDIRegisterAnimationHost();
