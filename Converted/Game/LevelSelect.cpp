// Bodies of the level select's buttons, loader, grid and pager, written as
// converted code calls its callees.

#include "Converted/Game/GameSupport.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Exception.h"
#include "tarvic-program.h"

using game_code::Checked;

namespace
{
// The element of a game-object array, with the bounds check of converted code.
KorvaEngine_GameObject* PageAt(TarvicArray* pages, int32_t index)
{
    // The sign is tested before the cast, so the unsigned comparison only sees indexes from 0 up.
    // With seven pages, index 6 passes and index 7 raises IndexOutOfRangeException.
    if (index < 0 || uint32_t(index) >= tarvic::vm::Array::GetLength(Checked(pages)))
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetIndexOutOfRangeException());
    // The array holds references, so the slot itself may be null; callers wrap the result in
    // Checked before they use it.
    return reinterpret_cast<KorvaEngine_GameObject**>(tarvic::vm::Array::GetFirstElementAddress(pages))[index];
}

// Seven pages give 6. The length is made signed before the subtraction, so an empty array gives
// -1, which matches no page number from 0 up. A null array raises NullReferenceException.
int32_t LastPageIndex(TarvicArray* pages)
{
    return static_cast<int32_t>(tarvic::vm::Array::GetLength(Checked(pages))) - 1;
}
} // namespace

// ---- LevelButton ---------------------------------------------------------------------------

// pressedScale = new Vector3(0.25f, 0.25f, 1f);
// normalScale = new Vector3(0.4f, 0.4f, 1f);
// lockedColor = new Color32(169, 169, 169, 255);
TV_BODY(LevelButton_ctor)
{
    // The three fields are filled before the base constructor runs, which is the order C# gives to
    // field initializers.
    TV_METHOD_INIT(LevelButton_ctor);
    (void)method;
    const TarvicMethodInfo* vector = TV_METHOD(KorvaEngine.Vector3::.ctor(System.Single, System.Single, System.Single));
    KorvaEngine_Vector3_ctor_Single_Single_Single(&self->pressedScale, 0.25f, 0.25f, 1.0f, vector);
    KorvaEngine_Vector3_ctor_Single_Single_Single(&self->normalScale, 0.4f, 0.4f, 1.0f, vector);
    // The arguments are red, green, blue and alpha as bytes: an opaque mid grey that Start puts on
    // the sprite of a locked level.
    KorvaEngine_Color32_ctor(&self->lockedColor, 169, 169, 169, 255,
                             TV_METHOD(KorvaEngine.Color32::.ctor(System.Byte, System.Byte, System.Byte, System.Byte)));
    KorvaEngine_MonoBehaviour_ctor(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_METHOD(KorvaEngine.MonoBehaviour::.ctor()));
}

// loader = Object.FindObjectOfType<LevelLoader>();
// level = int.Parse(name);
// int best = GameProgress.instance.highestLevel;
// if (best < level - 1)
// {
//     GetComponent<Collider2D>().enabled = false;
//     GetComponent<SpriteRenderer>().color = lockedColor;
// }
// if (level == best + 1)
// {
//     marker.transform.parent = transform;
//     marker.transform.position = transform.position;
//     marker.transform.localScale = new Vector3(1.1f, 1.1f, 1f);
//     marker.SetActive(true);
// }
TV_BODY(LevelButton_Start)
{
    // The button learns its level from its object's name, so the name has to be a plain integer by
    // the time this runs; Int32.Parse throws on anything else. LevelGrid_NameLevels writes names
    // of that form, so a button that gets its name there must be named before its Start.
    TV_METHOD_INIT(LevelButton_Start);
    (void)method;
    auto* component = reinterpret_cast<KorvaEngine_Component*>(self);
    // The result is stored without a check; a null loader only raises later, in
    // LevelButton_OnRelease.
    self->loader = reinterpret_cast<LevelLoader*>(
        KorvaEngine_Object_FindObjectOfType_Object_0(TV_METHOD(KorvaEngine.Object::FindObjectOfType<LevelLoader>())));
    self->level = System_Int32_Parse(
        KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(self), TV_METHOD(KorvaEngine.Object::get_name())),
        TV_METHOD(System.Int32::Parse(System.String)));
    // GameProgress must have set its instance before any button starts, otherwise this raises and
    // the button is neither locked nor marked.
    const int32_t best =
        Checked(tarvic::codegen::StaticFieldsOf<GameProgress_StaticFields>(TV_CLASS(GameProgress))->instance)->highestLevel;
    // Levels up to best + 1 stay open. With best = 5, level 6 gives 5 < 5 and is left alone, while
    // level 7 gives 5 < 6 and is locked.
    if (best < self->level - 1)
    {
        auto* collider = reinterpret_cast<KorvaEngine_Behaviour*>(KorvaEngine_Component_GetComponent_Object_0(
            component, TV_METHOD(KorvaEngine.Component::GetComponent<KorvaEngine.Collider2D>())));
        KorvaEngine_Behaviour_set_enabled(Checked(collider), false, TV_METHOD(KorvaEngine.Behaviour::set_enabled(System.Boolean)));
        auto* sprite = reinterpret_cast<KorvaEngine_SpriteRenderer*>(KorvaEngine_Component_GetComponent_Object_0(
            component, TV_METHOD(KorvaEngine.Component::GetComponent<KorvaEngine.SpriteRenderer>())));
        // set_color takes a Color but the field is a Color32, so the conversion that C# applies
        // implicitly is called here by hand.
        KorvaEngine_SpriteRenderer_set_color(
            Checked(sprite),
            KorvaEngine_Color32_op_Implicit_Color32(self->lockedColor, TV_METHOD(KorvaEngine.Color32::op_Implicit(KorvaEngine.Color32))),
            TV_METHOD(KorvaEngine.SpriteRenderer::set_color(KorvaEngine.Color)));
    }
    // This is the first level not yet reached: with best = 5 only level 6 matches. It can never be
    // one of the levels locked above, since those start at best + 2.
    if (self->level == best + 1)
    {
        const TarvicMethodInfo* getTransform = TV_METHOD(KorvaEngine.Component::get_transform());
        KorvaEngine_Transform* own = KorvaEngine_Component_get_transform(component, getTransform);
        const TarvicMethodInfo* markerTransform = TV_METHOD(KorvaEngine.GameObject::get_transform());
        // The marker is checked here once, and the later uses in this block pass it bare. The
        // button's own transform goes in unchecked and is checked below, where its position is
        // read.
        KorvaEngine_Transform_set_parent(KorvaEngine_GameObject_get_transform(Checked(self->marker), markerTransform), own,
                                         TV_METHOD(KorvaEngine.Transform::set_parent(KorvaEngine.Transform)));
        KorvaEngine_Transform_set_position(
            KorvaEngine_GameObject_get_transform(self->marker, markerTransform),
            KorvaEngine_Transform_get_position(Checked(own), TV_METHOD(KorvaEngine.Transform::get_position())),
            TV_METHOD(KorvaEngine.Transform::set_position(KorvaEngine.Vector3)));
        KorvaEngine_Vector3 size{};
        KorvaEngine_Vector3_ctor_Single_Single_Single(&size, 1.1f, 1.1f, 1.0f,
                                                      TV_METHOD(KorvaEngine.Vector3::.ctor(System.Single, System.Single, System.Single)));
        // Local scale is relative to the parent, so it is set after the marker has been attached
        // to the button. On a button scaled to 0.4, a local 1.1 comes out as 0.44 in the space of
        // the button's parent.
        KorvaEngine_Transform_set_localScale(KorvaEngine_GameObject_get_transform(self->marker, markerTransform), size,
                                             TV_METHOD(KorvaEngine.Transform::set_localScale(KorvaEngine.Vector3)));
        // The marker is switched on last, once it has its parent, place and size.
        KorvaEngine_GameObject_SetActive(self->marker, true, TV_METHOD(KorvaEngine.GameObject::SetActive(System.Boolean)));
    }
}

// transform.localScale = pressedScale;
TV_BODY(LevelButton_OnPress)
{
    TV_METHOD_INIT(LevelButton_OnPress);
    (void)method;
    // With the constructor's values the button shrinks from 0.4 to 0.25 in x and y. The level is
    // not loaded until LevelButton_OnRelease, which also restores the size.
    KorvaEngine_Transform_set_localScale(KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self),
                                                                             TV_METHOD(KorvaEngine.Component::get_transform())),
                                         self->pressedScale, TV_METHOD(KorvaEngine.Transform::set_localScale(KorvaEngine.Vector3)));
}

// transform.localScale = normalScale;
// GameSounds.instance.PlayClickSound();
// loader.LoadLevel(name);
TV_BODY(LevelButton_OnRelease)
{
    TV_METHOD_INIT(LevelButton_OnRelease);
    (void)method;
    // The size is restored first, so the button looks normal again even if a missing sound player
    // or loader raises below.
    KorvaEngine_Transform_set_localScale(KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self),
                                                                             TV_METHOD(KorvaEngine.Component::get_transform())),
                                         self->normalScale, TV_METHOD(KorvaEngine.Transform::set_localScale(KorvaEngine.Vector3)));
    // A null sound player raises here, before the loader is reached, so in that case no level is
    // loaded.
    GameSounds_PlayClickSound(Checked(tarvic::codegen::StaticFieldsOf<GameSounds_StaticFields>(TV_CLASS(GameSounds))->instance),
                              TV_METHOD(GameSounds::PlayClickSound()));
    // The object's name is passed on as text, not the parsed level, so the scene name is built
    // from exactly what the object is called.
    LevelLoader_LoadLevel(
        Checked(self->loader),
        KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(self), TV_METHOD(KorvaEngine.Object::get_name())),
        TV_METHOD(LevelLoader::LoadLevel(System.String)));
}

// ---- LevelLoader ---------------------------------------------------------------------------

// SceneManager.LoadSceneAsync("Level" + name);
TV_BODY(LevelLoader_LoadLevel)
{
    TV_METHOD_INIT(LevelLoader_LoadLevel);
    (void)method;
    (void)self;
    // A button named "12" asks for the scene "Level12". Concat treats a null name as empty, which
    // would leave just "Level". The load is asynchronous and its result is not kept, so nothing
    // here waits for it or follows its progress.
    KorvaEngine_SceneManagement_SceneManager_LoadSceneAsync_String(
        System_String_Concat_String_String(TV_STR("Level"), name, TV_METHOD(System.String::Concat(System.String, System.String))),
        TV_METHOD(KorvaEngine.SceneManagement.SceneManager::LoadSceneAsync(System.String)));
}

// ---- LevelGrid -----------------------------------------------------------------------------

// for (int i = 0; i < count; i++)
// {
//     Transform child = transform.GetChild(i);
//     child.name = (firstLevel + i).ToString();
//     child.GetChild(0).GetComponent<TextMesh>().text = (firstLevel + i).ToString();
// }
TV_BODY(LevelGrid_NameLevels)
{
    // With firstLevel = 9 and count = 8, children 0 to 7 become "9" to "16". The grid needs at
    // least count children, each with a first child that carries a TextMesh. Children past count
    // keep their names, and a count of zero or less changes nothing.
    TV_METHOD_INIT(LevelGrid_NameLevels);
    (void)method;
    KorvaEngine_Transform* grid = KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self),
                                                                      TV_METHOD(KorvaEngine.Component::get_transform()));
    const TarvicMethodInfo* getChild = TV_METHOD(KorvaEngine.Transform::GetChild(System.Int32));
    const TarvicMethodInfo* toText = TV_METHOD(System.Int32::ToString());
    for (int32_t i = 0; i < self->count; ++i)
    {
        KorvaEngine_Transform* child = KorvaEngine_Transform_GetChild(Checked(grid), i, getChild);
        // ToString is called through the address of the integer, so the number needs a local
        // variable of its own.
        int32_t number = self->firstLevel + i;
        // This name is more than a label: LevelButton_Start parses it as the level, and
        // LevelButton_OnRelease sends it to the loader. Extra text in it would break both.
        KorvaEngine_Object_set_name(reinterpret_cast<KorvaEngine_Object*>(Checked(child)), System_Int32_ToString_0(&number, toText),
                                    TV_METHOD(KorvaEngine.Object::set_name(System.String)));
        // The child was checked when it was named, so it is used bare here; the label has not been
        // checked yet and is checked on its first use.
        KorvaEngine_Transform* label = KorvaEngine_Transform_GetChild(child, 0, getChild);
        auto* mesh = reinterpret_cast<KorvaEngine_TextMesh*>(
            KorvaEngine_Component_GetComponent_Object_0(reinterpret_cast<KorvaEngine_Component*>(Checked(label)),
                                                        TV_METHOD(KorvaEngine.Component::GetComponent<KorvaEngine.TextMesh>())));
        number = self->firstLevel + i;
        KorvaEngine_TextMesh_set_text(Checked(mesh), System_Int32_ToString_0(&number, toText),
                                      TV_METHOD(KorvaEngine.TextMesh::set_text(System.String)));
    }
}

// ---- LevelPager ----------------------------------------------------------------------------

// ShowPageForProgress();
TV_BODY(LevelPager_Start)
{
    TV_METHOD_INIT(LevelPager_Start);
    (void)method;
    // The page is chosen from the progress at this moment, so GameProgress must have its instance
    // before the pager starts.
    LevelPager_ShowPageForProgress(self, TV_METHOD(LevelPager::ShowPageForProgress()));
}

// canNext = canPrevious = true;
// highestLevel = GameProgress.instance.highestLevel;
// if (highestLevel >= 0 && highestLevel <= 7) { page = 0; pages[page].SetActive(true); }
// else if (highestLevel >= 8 && highestLevel <= 15) { page = 1; ... }
// ... 48 to 56: page 6; above 56 (or below 0) no page
// if (page == 0) { previousButton.interactable = false; canPrevious = false; }
// if (page == pages.Length - 1) { nextButton.interactable = false; canNext = false; }
TV_BODY(LevelPager_ShowPageForProgress)
{
    TV_METHOD_INIT(LevelPager_ShowPageForProgress);
    (void)method;
    // Both directions start out allowed, and the end tests below take one away. The buttons
    // themselves are only ever switched off in this method, so a button that should work must
    // already be interactable.
    self->canNext = true;
    self->canPrevious = true;
    self->highestLevel =
        Checked(tarvic::codegen::StaticFieldsOf<GameProgress_StaticFields>(TV_CLASS(GameProgress))->instance)->highestLevel;
    // Bands of eight; the last also holds 56, the level after which none is left.
    const int32_t best = self->highestLevel;
    // Outside 0 to 56 no page is switched on and page keeps the value it had; the two end tests
    // below still run on that value.
    if (best >= 0 && best <= 56)
    {
        // Integer division picks the band: 7 / 8 is 0, 8 / 8 is 1 and 47 / 8 is 5. The case from
        // 48 up is needed for 56, which would otherwise give 7. The pages array therefore needs
        // seven entries to cover the whole range.
        self->page = best >= 48 ? 6 : best / 8;
        // Only the chosen page is switched on and no other is switched off, so the rest must
        // already be inactive.
        KorvaEngine_GameObject_SetActive(Checked(PageAt(self->pages, self->page)), true,
                                         TV_METHOD(KorvaEngine.GameObject::SetActive(System.Boolean)));
    }
    const TarvicMethodInfo* setInteractable = TV_METHOD(KorvaEngine.UI.Selectable::set_interactable(System.Boolean));
    // The two end tests are independent: with a single page both hold, and both buttons go off.
    if (self->page == 0)
    {
        KorvaEngine_UI_Selectable_set_interactable(reinterpret_cast<KorvaEngine_UI_Selectable*>(Checked(self->previousButton)), false,
                                                   setInteractable);
        self->canPrevious = false;
    }
    if (self->page == LastPageIndex(self->pages))
    {
        KorvaEngine_UI_Selectable_set_interactable(reinterpret_cast<KorvaEngine_UI_Selectable*>(Checked(self->nextButton)), false,
                                                   setInteractable);
        self->canNext = false;
    }
}

// if (!canNext) return;
// GameSounds.instance.PlaySwipeSound();
// previousButton.interactable = true; canPrevious = true;
// page++;
// if (page == pages.Length - 1) { nextButton.interactable = false; canNext = false; }
// pages[page - 1].SetActive(false);
// pages[page].SetActive(true);
TV_BODY(LevelPager_NextPage)
{
    TV_METHOD_INIT(LevelPager_NextPage);
    (void)method;
    // The flag is tested here as well as kept on the button, because a swipe in LevelPager_Update
    // calls this method directly. It is also what stops page from running past the end of the
    // array.
    if (!self->canNext)
        return;
    // The sound comes after the guard, so a refused turn is silent.
    GameSounds_PlaySwipeSound(Checked(tarvic::codegen::StaticFieldsOf<GameSounds_StaticFields>(TV_CLASS(GameSounds))->instance),
                              TV_METHOD(GameSounds::PlaySwipeSound()));
    const TarvicMethodInfo* setInteractable = TV_METHOD(KorvaEngine.UI.Selectable::set_interactable(System.Boolean));
    // After a step forward there is a page behind, so going back is allowed again whatever the
    // state was before.
    KorvaEngine_UI_Selectable_set_interactable(reinterpret_cast<KorvaEngine_UI_Selectable*>(Checked(self->previousButton)), true,
                                               setInteractable);
    self->canPrevious = true;
    self->page = self->page + 1;
    // The test uses the new page number. With seven pages, going from 5 to 6 meets the last index,
    // 6, and blocks the next step.
    if (self->page == LastPageIndex(self->pages))
    {
        KorvaEngine_UI_Selectable_set_interactable(reinterpret_cast<KorvaEngine_UI_Selectable*>(Checked(self->nextButton)), false,
                                                   setInteractable);
        self->canNext = false;
    }
    const TarvicMethodInfo* setActive = TV_METHOD(KorvaEngine.GameObject::SetActive(System.Boolean));
    // page has already moved, so the one to hide is page - 1: after a step from 5 to 6, page 5
    // goes off and page 6 comes on.
    KorvaEngine_GameObject_SetActive(Checked(PageAt(self->pages, self->page - 1)), false, setActive);
    KorvaEngine_GameObject_SetActive(Checked(PageAt(self->pages, self->page)), true, setActive);
}

// if (!canPrevious) return;
// GameSounds.instance.PlaySwipeSound();
// nextButton.interactable = true; canNext = true;
// page--;
// if (page == 0) { previousButton.interactable = false; canPrevious = false; }
// pages[page + 1].SetActive(false);
// pages[page].SetActive(true);
TV_BODY(LevelPager_PreviousPage)
{
    TV_METHOD_INIT(LevelPager_PreviousPage);
    (void)method;
    // This guard keeps page from dropping below 0, for taps on the button and for swipes alike.
    if (!self->canPrevious)
        return;
    GameSounds_PlaySwipeSound(Checked(tarvic::codegen::StaticFieldsOf<GameSounds_StaticFields>(TV_CLASS(GameSounds))->instance),
                              TV_METHOD(GameSounds::PlaySwipeSound()));
    const TarvicMethodInfo* setInteractable = TV_METHOD(KorvaEngine.UI.Selectable::set_interactable(System.Boolean));
    // After a step back there is a page ahead, so the next button and its flag are restored
    // together. The two must agree, because the button shows the state and the flag enforces it.
    KorvaEngine_UI_Selectable_set_interactable(reinterpret_cast<KorvaEngine_UI_Selectable*>(Checked(self->nextButton)), true,
                                               setInteractable);
    self->canNext = true;
    self->page = self->page - 1;
    // Going from 1 to 0 arrives at the first page and blocks a further step back.
    if (self->page == 0)
    {
        KorvaEngine_UI_Selectable_set_interactable(reinterpret_cast<KorvaEngine_UI_Selectable*>(Checked(self->previousButton)), false,
                                                   setInteractable);
        self->canPrevious = false;
    }
    const TarvicMethodInfo* setActive = TV_METHOD(KorvaEngine.GameObject::SetActive(System.Boolean));
    // page has already gone down by one, so the old page is page + 1: after a step from 1 to 0,
    // page 1 goes off and page 0 comes on.
    KorvaEngine_GameObject_SetActive(Checked(PageAt(self->pages, self->page + 1)), false, setActive);
    KorvaEngine_GameObject_SetActive(Checked(PageAt(self->pages, self->page)), true, setActive);
}

// if (Input.touchCount < 1) return;
// Touch touch = Input.touches[0];
// if (touch.phase == TouchPhase.Began) touchStart = touch.position;
// else if (touch.phase == TouchPhase.Ended)
// {
//     float distance = new Vector3(touch.position.x - touchStart.x, 0f, 0f).magnitude;
//     if (distance > minSwipeDistance)
//     {
//         float direction = Mathf.Sign(touch.position.x - touchStart.x);
//         if (direction > 0f) PreviousPage();
//         else if (direction < 0f) NextPage();
//     }
// }
TV_BODY(LevelPager_Update)
{
    TV_METHOD_INIT(LevelPager_Update);
    (void)method;
    if (KorvaEngine_Input_get_touchCount(TV_METHOD(KorvaEngine.Input::get_touchCount())) < 1)
        return;
    // Only the first touch is followed; further fingers are ignored.
    TarvicArray* touches = KorvaEngine_Input_get_touches(TV_METHOD(KorvaEngine.Input::get_touches()));
    // Element 0 is the only one read, so testing for an empty array is the whole bounds check.
    if (tarvic::vm::Array::GetLength(Checked(touches)) < 1)
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetIndexOutOfRangeException());
    // The touch is copied into a local, and the phase and position calls below work on that copy.
    KorvaEngine_Touch touch = reinterpret_cast<KorvaEngine_Touch*>(tarvic::vm::Array::GetFirstElementAddress(touches))[0];
    const int32_t phase = KorvaEngine_Touch_get_phase(&touch, TV_METHOD(KorvaEngine.Touch::get_phase()));
    const TarvicMethodInfo* getPosition = TV_METHOD(KorvaEngine.Touch::get_position());
    if (phase == 0)
    {
        // The start is kept in a field because the touch ends in a later update, and the distance
        // is measured from here.
        self->touchStart = KorvaEngine_Touch_get_position(&touch, getPosition);
        return;
    }
    // Phase 3 is the end of the touch. While the finger moves or rests nothing happens, so one
    // touch turns at most one page.
    if (phase != 3)
        return;
    // Only the change in x goes into the vector, so its magnitude is the plain horizontal
    // distance. A straight vertical drag counts as 0, however long it is.
    KorvaEngine_Vector3 travel{};
    KorvaEngine_Vector3_ctor_Single_Single_Single(&travel, KorvaEngine_Touch_get_position(&touch, getPosition).x - self->touchStart.x, 0.0f,
                                                  0.0f, TV_METHOD(KorvaEngine.Vector3::.ctor(System.Single, System.Single, System.Single)));
    const float distance = KorvaEngine_Vector3_get_magnitude(&travel, TV_METHOD(KorvaEngine.Vector3::get_magnitude()));
    // The distance must be greater than the minimum; an equal one does not count. Written as a
    // negated test, it also turns away a distance that is not a number.
    if (!(distance > self->minSwipeDistance))
        return;
    // The magnitude has lost the sign, so the direction is taken from the difference again. With a
    // start at x = 300, an end at x = 180 and a minimum of 100, the distance 120 passes and the
    // direction is negative, which calls NextPage.
    const float direction = KorvaEngine_Mathf_Sign(KorvaEngine_Touch_get_position(&touch, getPosition).x - self->touchStart.x,
                                                   TV_METHOD(KorvaEngine.Mathf::Sign(System.Single)));
    // Dragging to the right brings back the previous page and dragging to the left brings the next
    // one, as if the pages moved with the finger. At either end the called method returns at its
    // guard.
    if (direction > 0.0f)
        LevelPager_PreviousPage(self, TV_METHOD(LevelPager::PreviousPage()));
    else if (direction < 0.0f)
        LevelPager_NextPage(self, TV_METHOD(LevelPager::NextPage()));
}
