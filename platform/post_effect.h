// A post-processing effect on a camera, switched on and off by its enabled flag.
#pragma once

#include "platform/component.h"

enum class PostEffectKind { RadialBlur, ColourGrade };
const EnumInfo& enumInfo(PostEffectKind);

class PostProcessEffect : public Component {
public:
    PostEffectKind kind = PostEffectKind::RadialBlur;
    float strength = 0.6f;
    static void declare(ClassDecl<PostProcessEffect>& d);
};
