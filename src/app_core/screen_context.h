#pragma once

namespace krb {

struct AppState;
class ClientTable;
class DataService;
class ErrorPresenter;
class MessageLayer;

// What every screen works with, handed to its constructor. The main window passes its
// own objects; a test builds them alone, so a screen needs no main window.
struct ScreenContext
{
    AppState& app;
    DataService& data;
    MessageLayer& messages;
    ErrorPresenter& errors;  // shows the error table in the error dialog
    ClientTable& cdsError;  // the program's one error table
};

}  // namespace krb
