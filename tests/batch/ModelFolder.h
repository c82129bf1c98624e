// Scratch folders of models for runs of trivconv, and what a run left in them.
#pragma once

#include <filesystem>
#include <map>
#include <string>

// The example model (with its texture image beside it) under another name.
void AddExampleModel(const std::filesystem::path& folder, const std::string& fileName);

// A file that no reader takes for a model.
void AddDamagedModel(const std::filesystem::path& folder, const std::string& fileName);

// Every file below `folder` by its path relative to it, with its bytes.
std::map<std::string, std::string> FilesBelow(const std::filesystem::path& folder);
