// The main window's video slots: starting and stopping video on the card,
// frame polling and the status-bar read-out. Until the card's sequences are
// wired in, they leave the window as it is.

#include "Pelvar_TestGui.h"

void Pelvar_TestGui::slotStart()
{
}

void Pelvar_TestGui::slotAttach()
{
    slotStart();
}

void Pelvar_TestGui::slotStop()
{
}

void Pelvar_TestGui::slotDetach()
{
}

void Pelvar_TestGui::slotConnectStage2()
{
}

void Pelvar_TestGui::slotGetFrame()
{
}

void Pelvar_TestGui::slotStatusBar()
{
}
