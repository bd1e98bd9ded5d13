// Alignment data files: writer, reader and the Files menu commands.
#pragma once

int discRead(char* name);  // 1 when all 37 lines were read
void discSave();
void discLoad();
