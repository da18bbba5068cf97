#include "assets/hmodel.h"

bool HModel::load(const char* fileName)
{
    (void)fileName;
    return true;
}

void HModel::draw()
{
}
