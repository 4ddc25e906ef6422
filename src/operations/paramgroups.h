#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <vector>

// The settings groups of the regulators. Models 1 and 6 have sensor settings, the control
// loop with its heating graphs, the pumps and the weekly program; the other models have
// sensor settings and the blocks of systems A and B.
enum EParamGroup : int
{
    PARAM_GROUP_SENS = 0,
    PARAM_GROUP_CONT = 1,
    PARAM_GROUP_PUMP = 2,
    PARAM_GROUP_WEEK = 3,
    PARAM_GROUP_SYS_A = 4,
    PARAM_GROUP_SYS_B = 5,
    PARAM_GROUP_COUNT = 6,
};

// The groups of a model in the order they are read and written (empty for an unknown model).
std::vector<EParamGroup> GetParamGroupsOfModel(int type_dev);
// Size in bytes of a group of a model; 0 when the model has no such group.
unsigned GetParamGroupSize(int type_dev, EParamGroup group);
// The title of a group as the operation log names it ("Система A").
QString GetParamGroupTitle(EParamGroup group);
// A short stable key of a group ("sensors", "loop", "pumps", "week", "system_a", "system_b").
QString GetParamGroupKey(EParamGroup group);
// The group of a key, or PARAM_GROUP_COUNT.
EParamGroup ParamGroupFromKey(const QString& key);

// The groups of one device in host order, each with its write mark.
struct SParamGroupSet
{
    int type_dev = 0;
    std::array<QByteArray, PARAM_GROUP_COUNT> groups;
    std::array<bool, PARAM_GROUP_COUNT> marks{};

    bool AnyMarked() const;
    // True when every group of the model is present with its size.
    bool IsComplete() const;
};

// True when the settable fields of two groups differ (times of writing and check words never
// count). Groups of a wrong size always differ.
bool ParamGroupDiffers(int type_dev, EParamGroup group, const QByteArray& a, const QByteArray& b);
