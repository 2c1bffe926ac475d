// Bodies of the settings screen, the language cycle and the localized texts,
// written as converted code calls its callees.

#include "Converted/Game/GameSupport.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

using game_code::Checked;

// ---- SettingsMenu ----------------------------------------------------------------------

// mutedIconA.SetActive(muted); mutedIconB.SetActive(muted);
// soundIconA.SetActive(!muted); soundIconB.SetActive(!muted);
TV_BODY(SettingsMenu_ShowIcons)
{
    // Puts the four icons in step with the muted argument and nothing else: volume and the stored
    // setting are left to the callers, which pass the same state to all of them.
    TV_METHOD_INIT(SettingsMenu_ShowIcons);
    (void)method;
    const TarvicMethodInfo* setActive = TV_METHOD(KorvaEngine.GameObject::SetActive(System.Boolean));
    KorvaEngine_GameObject_SetActive(Checked(self->mutedIconA), muted, setActive);
    KorvaEngine_GameObject_SetActive(Checked(self->mutedIconB), muted, setActive);
    // The sound icons get the opposite value, so after a full run one pair is on and the other
    // off, whatever the icons showed before.
    KorvaEngine_GameObject_SetActive(Checked(self->soundIconA), !muted, setActive);
    KorvaEngine_GameObject_SetActive(Checked(self->soundIconB), !muted, setActive);
}

// bool muted = PlayerPrefs.GetInt("sound_muted") != 0;
// ShowIcons(muted);
// AudioListener.volume = muted ? 0f : 1f;
TV_BODY(SettingsMenu_Start)
{
    TV_METHOD_INIT(SettingsMenu_Start);
    (void)method;
    // Any nonzero stored value counts as muted. SoundOn writes 0 and SoundOff writes 1 under this
    // same key, so the key has to stay identical in all three methods.
    const bool muted =
        KorvaEngine_PlayerPrefs_GetInt_String(TV_STR("sound_muted"), TV_METHOD(KorvaEngine.PlayerPrefs::GetInt(System.String))) != 0;
    SettingsMenu_ShowIcons(self, muted, TV_METHOD(SettingsMenu::ShowIcons(System.Boolean)));
    // The stored flag is turned back into a volume here, because the buttons save only the flag: 1
    // gives volume 0, and 0 gives volume 1.
    KorvaEngine_AudioListener_set_volume(muted ? 0.0f : 1.0f, TV_METHOD(KorvaEngine.AudioListener::set_volume(System.Single)));
}

// GameSounds.instance.PlayClickSound(); ShowIcons(false); AudioListener.volume = 1f;
// PlayerPrefs.SetInt("sound_muted", 0);
TV_BODY(SettingsMenu_SoundOn)
{
    // Icons, volume and stored flag are three separate copies of one state. SoundOn and SoundOff
    // each have to set all three, or the menu would show something else than what is heard or what
    // Start restores later.
    TV_METHOD_INIT(SettingsMenu_SoundOn);
    (void)method;
    GameSounds_PlayClickSound(Checked(tarvic::codegen::StaticFieldsOf<GameSounds_StaticFields>(TV_CLASS(GameSounds))->instance),
                              TV_METHOD(GameSounds::PlayClickSound()));
    SettingsMenu_ShowIcons(self, false, TV_METHOD(SettingsMenu::ShowIcons(System.Boolean)));
    KorvaEngine_AudioListener_set_volume(1.0f, TV_METHOD(KorvaEngine.AudioListener::set_volume(System.Single)));
    KorvaEngine_PlayerPrefs_SetInt(TV_STR("sound_muted"), 0, TV_METHOD(KorvaEngine.PlayerPrefs::SetInt(System.String, System.Int32)));
}

// GameSounds.instance.PlayClickSound(); ShowIcons(true); AudioListener.volume = 0f;
// PlayerPrefs.SetInt("sound_muted", 1);
TV_BODY(SettingsMenu_SoundOff)
{
    TV_METHOD_INIT(SettingsMenu_SoundOff);
    (void)method;
    GameSounds_PlayClickSound(Checked(tarvic::codegen::StaticFieldsOf<GameSounds_StaticFields>(TV_CLASS(GameSounds))->instance),
                              TV_METHOD(GameSounds::PlayClickSound()));
    SettingsMenu_ShowIcons(self, true, TV_METHOD(SettingsMenu::ShowIcons(System.Boolean)));
    KorvaEngine_AudioListener_set_volume(0.0f, TV_METHOD(KorvaEngine.AudioListener::set_volume(System.Single)));
    // Start reads this value back and rebuilds the icons and the volume from it.
    KorvaEngine_PlayerPrefs_SetInt(TV_STR("sound_muted"), 1, TV_METHOD(KorvaEngine.PlayerPrefs::SetInt(System.String, System.Int32)));
}

// GameSounds.instance.PlayClickSound(); Application.OpenURL(url);
TV_BODY(SettingsMenu_OpenLink)
{
    TV_METHOD_INIT(SettingsMenu_OpenLink);
    (void)method;
    (void)self;
    // The click needs a GameSounds instance, and it is reached through Checked before the link is
    // opened.
    GameSounds_PlayClickSound(Checked(tarvic::codegen::StaticFieldsOf<GameSounds_StaticFields>(TV_CLASS(GameSounds))->instance),
                              TV_METHOD(GameSounds::PlayClickSound()));
    KorvaEngine_Application_OpenURL(url, TV_METHOD(KorvaEngine.Application::OpenURL(System.String)));
}

// GameSounds.instance.PlayClickSound();
// if (!panel.activeInHierarchy) panel.SetActive(true);
// else Tweens.ScaleY(panel.transform, 0f, seconds).OnComplete(hide);
TV_BODY(SettingsMenu_TogglePanel)
{
    // Opens a closed panel at once, but closes an open one in two steps: the panel is first
    // squashed, and the hide callback then switches it off. Until that callback runs the panel
    // stays active, so this method still takes the closing branch.
    TV_METHOD_INIT(SettingsMenu_TogglePanel);
    (void)method;
    (void)self;
    GameSounds_PlayClickSound(Checked(tarvic::codegen::StaticFieldsOf<GameSounds_StaticFields>(TV_CLASS(GameSounds))->instance),
                              TV_METHOD(GameSounds::PlayClickSound()));
    // activeInHierarchy depends on the parents too, so a panel that is switched on under an
    // inactive parent counts as closed here.
    if (!KorvaEngine_GameObject_get_activeInHierarchy(Checked(panel), TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy())))
    {
        // Nothing sets the scale on opening. It relies on HidePanel having put it back to 1 after
        // the last close. The hide callback is not used on this path.
        KorvaEngine_GameObject_SetActive(panel, true, TV_METHOD(KorvaEngine.GameObject::SetActive(System.Boolean)));
        return;
    }
    // Only the height shrinks to 0. For panelA this takes 0.5 seconds, for panelB 0.4.
    TweenKit_Tween* tween =
        TweenKit_Tweens_ScaleY(KorvaEngine_GameObject_get_transform(panel, TV_METHOD(KorvaEngine.GameObject::get_transform())), 0.0f,
                               seconds, TV_METHOD(TweenKit.Tweens::ScaleY(KorvaEngine.Transform, System.Single, System.Single)));
    // The hiding is tied to the end of the tween; done right here, it would switch the panel off
    // before the shrinking could be seen.
    TweenKit_Tween_OnComplete(Checked(tween), hide, TV_METHOD(TweenKit.Tween::OnComplete(TweenKit.TweenCallback)));
}

// TogglePanel(panelA, 0.5f, HidePanelA);
TV_BODY(SettingsMenu_TogglePanelA)
{
    TV_METHOD_INIT(SettingsMenu_TogglePanelA);
    (void)method;
    // The callback is built on every call, before it is known whether the panel will open or
    // close, because TogglePanel takes it as an argument.
    auto* hide = reinterpret_cast<TweenKit_TweenCallback*>(tarvic::vm::Object::New(TV_CLASS(TweenKit.TweenCallback)));
    // The delegate is bound to this menu and to HidePanelA, so it must name the same panel as the
    // one passed to TogglePanel below. Mixing A and B would shrink one panel and hide the other.
    TweenKit_TweenCallback_ctor(hide, reinterpret_cast<System_Object*>(self),
                                reinterpret_cast<intptr_t>(TV_METHOD(SettingsMenu::HidePanelA())),
                                TV_METHOD(TweenKit.TweenCallback::.ctor(System.Object, System.IntPtr)));
    SettingsMenu_TogglePanel(self, self->panelA, 0.5f, hide,
                             TV_METHOD(SettingsMenu::TogglePanel(KorvaEngine.GameObject, System.Single, TweenKit.TweenCallback)));
}

// TogglePanel(panelB, 0.4f, HidePanelB);
TV_BODY(SettingsMenu_TogglePanelB)
{
    TV_METHOD_INIT(SettingsMenu_TogglePanelB);
    (void)method;
    auto* hide = reinterpret_cast<TweenKit_TweenCallback*>(tarvic::vm::Object::New(TV_CLASS(TweenKit.TweenCallback)));
    // Same binding as in TogglePanelA, with HidePanelB matching the panelB passed below.
    TweenKit_TweenCallback_ctor(hide, reinterpret_cast<System_Object*>(self),
                                reinterpret_cast<intptr_t>(TV_METHOD(SettingsMenu::HidePanelB())),
                                TV_METHOD(TweenKit.TweenCallback::.ctor(System.Object, System.IntPtr)));
    SettingsMenu_TogglePanel(self, self->panelB, 0.4f, hide,
                             TV_METHOD(SettingsMenu::TogglePanel(KorvaEngine.GameObject, System.Single, TweenKit.TweenCallback)));
}

// panel.SetActive(false); panel.transform.localScale = new Vector3(1f, 1f, 1f);
TV_BODY(SettingsMenu_HidePanel)
{
    TV_METHOD_INIT(SettingsMenu_HidePanel);
    (void)method;
    // The panel is switched off before its scale is restored, so it does not show at full size
    // again in between.
    KorvaEngine_GameObject_SetActive(Checked(panel), false, TV_METHOD(KorvaEngine.GameObject::SetActive(System.Boolean)));
    KorvaEngine_Vector3 one{};
    KorvaEngine_Vector3_ctor_Single_Single_Single(&one, 1.0f, 1.0f, 1.0f,
                                                  TV_METHOD(KorvaEngine.Vector3::.ctor(System.Single, System.Single, System.Single)));
    // Undoes the ScaleY to 0 from TogglePanel. Without this the next opening would activate a
    // panel of zero height.
    KorvaEngine_Transform_set_localScale(KorvaEngine_GameObject_get_transform(panel, TV_METHOD(KorvaEngine.GameObject::get_transform())),
                                         one, TV_METHOD(KorvaEngine.Transform::set_localScale(KorvaEngine.Vector3)));
}

// HidePanel(panelA);
TV_BODY(SettingsMenu_HidePanelA)
{
    TV_METHOD_INIT(SettingsMenu_HidePanelA);
    (void)method;
    // The tween callback carries no panel argument, so this wrapper supplies panelA to the shared
    // HidePanel.
    SettingsMenu_HidePanel(self->panelA, TV_METHOD(SettingsMenu::HidePanel(KorvaEngine.GameObject)));
}

// HidePanel(panelB);
TV_BODY(SettingsMenu_HidePanelB)
{
    TV_METHOD_INIT(SettingsMenu_HidePanelB);
    (void)method;
    SettingsMenu_HidePanel(self->panelB, TV_METHOD(SettingsMenu::HidePanel(KorvaEngine.GameObject)));
}

// ---- LanguageSelector ------------------------------------------------------------------

// labels = new string[10];
TV_BODY(LanguageSelector_ctor)
{
    TV_METHOD_INIT(LanguageSelector_ctor);
    (void)method;
    // Creates 10 slots that hold no strings yet. The array length also sets the cycle in Next:
    // with 10 slots the valid indexes are 0 to 9. As with a C# field initializer, this runs before
    // the base constructor.
    self->labels = tarvic::vm::Array::New(TV_CLASS(System.String), 10);
    KorvaEngine_MonoBehaviour_ctor(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_METHOD(KorvaEngine.MonoBehaviour::.ctor()));
}

// ShowCurrentLanguage();
TV_BODY(LanguageSelector_Start)
{
    TV_METHOD_INIT(LanguageSelector_Start);
    (void)method;
    LanguageSelector_ShowCurrentLanguage(self, TV_METHOD(LanguageSelector::ShowCurrentLanguage()));
}

// textA.text = labels[index]; textB.text = labels[index];
TV_BODY(LanguageSelector_ShowLabel)
{
    TV_METHOD_INIT(LanguageSelector_ShowLabel);
    (void)method;
    TarvicArray* labels = Checked(self->labels);
    // Written out by hand because the element is read below through a raw pointer, which has no
    // bounds check of its own. Negative values are tested first, then the cast makes the
    // comparison with the length unsigned. With 10 labels, 9 passes while -1 and 10 raise the
    // exception.
    if (self->index < 0 || uint32_t(self->index) >= tarvic::vm::Array::GetLength(labels))
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetIndexOutOfRangeException());
    // The label is read once and given to both text components, so they show the same string.
    System_String* label = reinterpret_cast<System_String**>(tarvic::vm::Array::GetFirstElementAddress(labels))[self->index];
    const TarvicMethodInfo* setText = TV_METHOD(KorvaEngine.UI.Text::set_text(System.String));
    KorvaEngine_UI_Text_set_text(Checked(self->textA), label, setText);
    KorvaEngine_UI_Text_set_text(Checked(self->textB), label, setText);
}

// index = GameProgress.instance.languageIndex;
// ShowLabel();
TV_BODY(LanguageSelector_ShowCurrentLanguage)
{
    TV_METHOD_INIT(LanguageSelector_ShowCurrentLanguage);
    (void)method;
    // The index in GameProgress is the shared one; self->index is a working copy that ShowLabel
    // reads. It is taken over unchanged, so the range check in ShowLabel is what judges it.
    self->index = Checked(tarvic::codegen::StaticFieldsOf<GameProgress_StaticFields>(TV_CLASS(GameProgress))->instance)->languageIndex;
    LanguageSelector_ShowLabel(self, TV_METHOD(LanguageSelector::ShowLabel()));
}

// index++; if (index == labels.Length) index = 0;
// GameProgress.instance.languageIndex = index;
// ShowLabel();
// GameSounds.instance.PlayClickSound(); Punch();
TV_BODY(LanguageSelector_Next)
{
    TV_METHOD_INIT(LanguageSelector_Next);
    (void)method;
    self->index = self->index + 1;
    // Wraps at the end of the labels: with 10 of them, 8 becomes 9, and 9 becomes 10 and then 0.
    // The wrap must come before the index is stored and shown, since 10 is no valid slot.
    if (uint32_t(self->index) == tarvic::vm::Array::GetLength(Checked(self->labels)))
        self->index = 0;
    // Publishes the choice for other readers. LocalizedText reads it in its Start, so a text that
    // has already started keeps its language until its Start runs again.
    Checked(tarvic::codegen::StaticFieldsOf<GameProgress_StaticFields>(TV_CLASS(GameProgress))->instance)->languageIndex = self->index;
    LanguageSelector_ShowLabel(self, TV_METHOD(LanguageSelector::ShowLabel()));
    GameSounds_PlayClickSound(Checked(tarvic::codegen::StaticFieldsOf<GameSounds_StaticFields>(TV_CLASS(GameSounds))->instance),
                              TV_METHOD(GameSounds::PlayClickSound()));
    // Runs last, so the texts that grow already carry the new label.
    LanguageSelector_Punch(self, TV_METHOD(LanguageSelector::Punch()));
}

// return Tweens.Scale(text.transform, new Vector3(size, size, size), seconds);
TV_BODY(LanguageSelector_ScaleText)
{
    TV_METHOD_INIT(LanguageSelector_ScaleText);
    (void)method;
    // The same size goes to all three axes, so 1.2 becomes (1.2, 1.2, 1.2) and the text keeps its
    // proportions.
    KorvaEngine_Vector3 end{};
    KorvaEngine_Vector3_ctor_Single_Single_Single(&end, size, size, size,
                                                  TV_METHOD(KorvaEngine.Vector3::.ctor(System.Single, System.Single, System.Single)));
    KorvaEngine_Transform* transform = KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(Checked(text)),
                                                                           TV_METHOD(KorvaEngine.Component::get_transform()));
    // The tween is returned so that the caller can chain a callback to it. Punch does so,
    // ResetScale ignores it.
    return TweenKit_Tweens_Scale(transform, end, seconds,
                                 TV_METHOD(TweenKit.Tweens::Scale(KorvaEngine.Transform, KorvaEngine.Vector3, System.Single)));
}

// ScaleText(textA, 1.2f, 0.2f).OnComplete(ResetScale);
// ScaleText(textB, 1.2f, 0.2f).OnComplete(ResetScale);
TV_BODY(LanguageSelector_Punch)
{
    TV_METHOD_INIT(LanguageSelector_Punch);
    (void)method;
    // Both texts grow to 1.2 in 0.2 seconds, and ResetScale then brings them back to 1 in 0.15,
    // about 0.35 seconds in all.
    for (KorvaEngine_UI_Text* text : {self->textA, self->textB})
    {
        TweenKit_Tween* tween = LanguageSelector_ScaleText(
            text, 1.2f, 0.2f, TV_METHOD(LanguageSelector::ScaleText(KorvaEngine.UI.Text, System.Single, System.Single)));
        // Each tween gets a callback object of its own, bound to this selector. ResetScale handles
        // both texts, so it runs once for each tween that completes.
        auto* reset = reinterpret_cast<TweenKit_TweenCallback*>(tarvic::vm::Object::New(TV_CLASS(TweenKit.TweenCallback)));
        TweenKit_TweenCallback_ctor(reset, reinterpret_cast<System_Object*>(self),
                                    reinterpret_cast<intptr_t>(TV_METHOD(LanguageSelector::ResetScale())),
                                    TV_METHOD(TweenKit.TweenCallback::.ctor(System.Object, System.IntPtr)));
        TweenKit_Tween_OnComplete(Checked(tween), reset, TV_METHOD(TweenKit.Tween::OnComplete(TweenKit.TweenCallback)));
    }
}

// ScaleText(textA, 1f, 0.15f); ScaleText(textB, 1f, 0.15f);
TV_BODY(LanguageSelector_ResetScale)
{
    TV_METHOD_INIT(LanguageSelector_ResetScale);
    (void)method;
    const TarvicMethodInfo* scale = TV_METHOD(LanguageSelector::ScaleText(KorvaEngine.UI.Text, System.Single, System.Single));
    // The target is the absolute scale 1, not a step back from 1.2, so running this a second time
    // aims at the same size.
    LanguageSelector_ScaleText(self->textA, 1.0f, 0.15f, scale);
    LanguageSelector_ScaleText(self->textB, 1.0f, 0.15f, scale);
}

// ---- LocalizedText ---------------------------------------------------------------------

// switch (languageIndex) { case 1: return french; ... default: return english; }
TV_BODY(LocalizedText_TextFor)
{
    TV_METHOD_INIT(LocalizedText_TextFor);
    (void)method;
    // The position in this table is the meaning of languageIndex: 0 is English, 1 French, 10
    // Russian. Changing the order would change the language behind an index already chosen.
    // LanguageSelector uses the same number for its labels, so the two orders have to agree.
    System_String* const texts[] = {self->english, self->french, self->german,     self->spanish, self->italian, self->japanese,
                                    self->chinese, self->korean, self->portuguese, self->malay,   self->russian};
    // The range is tested before the table is read, so -1 or 11 falls back to English instead of
    // reading outside it. The 11 must follow the number of entries in the table.
    return languageIndex >= 0 && languageIndex < 11 ? texts[languageIndex] : self->english;
}

// string s = TextFor(GameProgress.instance.languageIndex);
// TextMesh mesh = GetComponent<TextMesh>();
// if (mesh) { mesh.text = s.Replace("<br>", "\n"); return; }
// Text text = GetComponent<Text>();
// if (text) text.text = s.Replace("<br>", "\n");
TV_BODY(LocalizedText_Start)
{
    TV_METHOD_INIT(LocalizedText_Start);
    (void)method;
    const TarvicMethodInfo* truth = TV_METHOD(KorvaEngine.Object::op_Implicit(KorvaEngine.Object));
    // Kept as a lambda so that the text is looked up only once a component to show it has been
    // found. With neither component present, GameProgress is not touched.
    const auto chosen = [self]
    {
        System_String* text = LocalizedText_TextFor(
            self, Checked(tarvic::codegen::StaticFieldsOf<GameProgress_StaticFields>(TV_CLASS(GameProgress))->instance)->languageIndex,
            TV_METHOD(LocalizedText::TextFor(System.Int32)));
        // The marker <br> stands for a line break in the stored texts: "One<br>Two" is shown on
        // two lines. The English fallback covers only an index out of range; a null string for a
        // valid language goes into Checked as it is.
        return System_String_Replace_String_String(Checked(text), TV_STR("<br>"), TV_STR("\n"),
                                                   TV_METHOD(System.String::Replace(System.String, System.String)));
    };
    auto* mesh = reinterpret_cast<KorvaEngine_TextMesh*>(KorvaEngine_Component_GetComponent_Object_0(
        reinterpret_cast<KorvaEngine_Component*>(self), TV_METHOD(KorvaEngine.Component::GetComponent<KorvaEngine.TextMesh>())));
    // The test uses the engine's own conversion to bool, as if (mesh) does in C#, rather than
    // comparing the pointer with null.
    if (KorvaEngine_Object_op_Implicit(reinterpret_cast<KorvaEngine_Object*>(mesh), truth))
    {
        KorvaEngine_TextMesh_set_text(mesh, chosen(), TV_METHOD(KorvaEngine.TextMesh::set_text(System.String)));
        // TextMesh has priority: on an object with both components only the mesh gets the text.
        return;
    }
    auto* text = reinterpret_cast<KorvaEngine_UI_Text*>(KorvaEngine_Component_GetComponent_Object_0(
        reinterpret_cast<KorvaEngine_Component*>(self), TV_METHOD(KorvaEngine.Component::GetComponent<KorvaEngine.UI.Text>())));
    // With no Text either, the method ends without doing anything.
    if (KorvaEngine_Object_op_Implicit(reinterpret_cast<KorvaEngine_Object*>(text), truth))
        KorvaEngine_UI_Text_set_text(text, chosen(), TV_METHOD(KorvaEngine.UI.Text::set_text(System.String)));
}
