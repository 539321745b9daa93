#pragma once
// The entry point: chooses the mode from the first argument and runs the application.
namespace App {
int main(int argc, char** argv);
}
