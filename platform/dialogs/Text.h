// Texts of the program are bytes of the ANSI code page (932 unless told
// otherwise); Qt controls need Unicode. These convert at that edge only.
#pragma once

#include <QString>
#include <string>

QString DecodeAnsiText(const std::string& bytes, int codePage = 932);
// Characters the code page cannot hold are replaced by '?'.
std::string EncodeAnsiText(const QString& text, int codePage = 932);
